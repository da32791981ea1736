// A MeshCollider whose triangles come from a model file.

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/mesh/model.h"
#include "engine/physics/collider.h"

namespace engine {

void MeshCollider::onEnable() {
    // Loads before the base class registers the collider, so the triangles are in place by then.
    if (mesh_ != loaded_) loadMeshFile();
    Collider::onEnable();
}

void MeshCollider::loadMeshFile() {
    // Recorded before the attempt, so a failed load is not repeated on every enable, only once
    // mesh_ changes.
    loaded_ = mesh_;
    if (mesh_.empty()) return;
    auto* store = engine().service<mesh::ModelStore>();
    std::string err = "no model store is set up";
    std::shared_ptr<const mesh::Model> m = store ? store->get(mesh_, &err) : nullptr;
    if (!m) {
        log::error("MeshCollider on '" + gameObject().name() + "': " + err + "; it collides with nothing");
        // Drops triangles left from an earlier mesh.
        vertices_.clear();
        triangles_.clear();
        return;
    }
    vertices_ = m->positions;
    triangles_.assign(m->indices.begin(), m->indices.end());
}

}  // namespace engine
