#include "engine/nav/module.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/runtime/runtime.h"

namespace engine::nav {
namespace {

// Builds the scene's mesh when it loads and moves the agents once per frame, after the updates.
class NavSystem : public System {
public:
    explicit NavSystem(Engine& e) : mesh(e) {}
    void sceneLoaded(Scene& s) override { mesh.build(s); }
    void sceneUnloading(Scene&) override { mesh.clear(); }
    void animate(float dt, float) override { mesh.update(dt); }
    NavMesh mesh;
};

}  // namespace

void registerTypes(Registry& reg) {
    reg.add<NavMeshAgent>("NavMeshAgent");
}

void install(Runtime& rt) {
    auto sys = std::make_unique<NavSystem>(rt.engine());
    rt.engine().setService<NavMesh>(&sys->mesh);
    rt.engine().setService<PathQuery>(&sys->mesh);
    rt.adopt(std::move(sys));
}

}  // namespace engine::nav
