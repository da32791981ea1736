/*
 * Keeps the agents and their DetourCrowd in step and answers point and path queries on the mesh.
 * add() registers an agent and place() puts it into the crowd; destinations are stored in the
 * Agent, so they outlast a time off the mesh. Each update() first takes in objects moved from
 * outside, then steps the crowd, then writes positions and headings back to the transforms. The
 * stored transform version tells the two kinds of movement apart, so it must be refreshed after
 * each write made here.
 */
#include "world.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace engine::nav::detail {
namespace {
// The least distance that counts as arrived; with a stopping distance of 0 an agent would
// otherwise have to hit its target exactly.
constexpr float kArrive = 0.05f;

dtCrowdAgentParams crowdParams(const Agent& a) {
    const NavMeshAgent& c = *a.comp;
    dtCrowdAgentParams p{};
    p.radius = c.radius();
    p.height = c.height();
    p.maxAcceleration = std::max(0.f, c.acceleration());
    // A negative cap means none, and a cap can only lower the speed: speed 3.5 with cap 2 gives 2,
    // with cap -1 it gives 3.5.
    p.maxSpeed = std::max(0.f, a.speedCap >= 0 ? std::min(a.speedCap, c.speed()) : c.speed());
    // Both ranges grow with the agent: radius 0.5 looks 6 units around for neighbours and 15 ahead
    // to shorten its path.
    p.collisionQueryRange = c.radius() * 12.f;
    p.pathOptimizationRange = c.radius() * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (!a.nearEnd) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}
}  // namespace

void World::add(NavMeshAgent& c) {
    if (c.agent) return;
    auto a = std::make_unique<Agent>();
    a->world = this;
    a->comp = &c;
    a->transform = &c.transform();
    // `agents_` owns the Agent through a pointer, so this address holds while the vector grows.
    c.agent = a.get();
    Agent& ref = *a;
    agents_.push_back(std::move(a));
    if (mesh_) place(ref);
}

void World::remove(NavMeshAgent& c) {
    Agent* a = c.agent;
    if (!a) return;
    // Leaves the crowd first, while the index is still known; the component's pointer is then
    // cleared before the Agent is destroyed.
    if (a->idx >= 0 && crowd_) crowd_->removeAgent(a->idx);
    c.agent = nullptr;
    auto it = std::find_if(agents_.begin(), agents_.end(), [&](auto& p) { return p.get() == a; });
    if (it != agents_.end()) agents_.erase(it);
}

std::optional<Vec3> World::nearest(const Vec3& p, const Vec3& ext, dtPolyRef* ref) const {
    if (!query_) return std::nullopt;
    dtPolyRef r = 0;
    float out[3];
    // Detour also reports success when the box holds no polygon, leaving the reference 0, so both
    // are tested. `ref` is written only on a find.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &ext.x, &filter_, &r, out)) || !r) return std::nullopt;
    if (ref) *ref = r;
    return vec(out);
}

Vec3 World::ground(Vec3 pos, PhysicsWorld* physics) const {
    // The mesh lies up to a voxel above the ground it was built from: stand on the ground itself.
    if (physics)
        if (auto g = physics->raycast(pos + Vec3(0, cellHeight_ + 0.05f, 0), Vec3(0, -1, 0),
                                      2 * cellHeight_ + 0.1f, kAllLayers, QueryTriggers::Ignore))
            pos.y = g->point.y;
    // Without physics or a hit the mesh height stays. The ray covers equal distances up and down:
    // a cell height of 0.2 starts it 0.25 above the point and ends it 0.25 below.
    return pos;
}

// The index is reset first, so each failure leaves the agent registered but outside the crowd.
bool World::place(Agent& a) {
    a.idx = -1;
    const NavMeshAgent& c = *a.comp;
    // The transform sits `baseOffset` above the feet; the mesh and the crowd work with the feet.
    const Vec3 feet = a.transform->position() - Vec3(0, c.baseOffset(), 0);
    auto p = nearest(feet, Vec3(c.radius() * 2 + 0.5f, c.height(), c.radius() * 2 + 0.5f), nullptr);
    if (!p) {
        log::errorOnce(
            "nav.place." + c.gameObject().name(),
            "NavMeshAgent on '" + c.gameObject().name() + "' is not close enough to the navigation mesh");
        return false;
    }
    const dtCrowdAgentParams ap = crowdParams(a);
    dtCrowd* crowd = this->crowd();
    a.idx = crowd ? crowd->addAgent(&p->x, &ap) : -1;
    if (a.idx < 0) {
        log::errorOnce("nav.full", "Too many navigation agents (at most 256)");
        return false;
    }
    a.transform->setPosition(ground(*p, engine_.service<PhysicsWorld>()) + Vec3(0, c.baseOffset(), 0));
    // Taken after the move just made, or update() would read it as one from outside and warp the
    // agent again.
    a.version = a.transform->version();
    // A destination set before the agent had a place, or before a warp, is sent now.
    if (a.hasDest) request(a);
    return true;
}

void World::params(Agent& a) {
    if (a.idx < 0 || !crowd_) return;
    const dtCrowdAgentParams ap = crowdParams(a);
    crowd_->updateAgentParameters(a.idx, &ap);
}

void World::request(Agent& a) {
    a.arrived = false;
    // Drops the braking state of the last run, which would hold the new one to a crawl.
    if (a.nearEnd || a.speedCap >= 0) {
        a.nearEnd = false;
        a.speedCap = -1;
        params(a);
    }
    // 0 stands for no target, and stays if both searches below fail.
    a.targetRef = 0;
    if (!query_) return;
    ++requests_;
    // Off the mesh: the nearest point of it, searched wider when nothing is close.
    std::optional<Vec3> p = nearest(a.asked, Vec3(2, 4, 2), &a.targetRef);
    if (!p) p = nearest(a.asked, Vec3(50, 50, 50), &a.targetRef);
    if (!p) return;
    a.target = *p;
    // A stopped agent only stores its target; stop() with false sends it later.
    if (a.idx >= 0 && !a.comp->isStopped()) crowd_->requestMoveTarget(a.idx, a.targetRef, &a.target.x);
}

bool World::setDestination(Agent& a, const Vec3& p) {
    // An unchanged destination keeps the current path and arrival state, so calling this each
    // frame costs no query.
    if (a.hasDest && p == a.asked) return a.targetRef != 0 && a.idx >= 0;
    a.asked = p;
    a.hasDest = true;
    request(a);
    return a.targetRef != 0 && a.idx >= 0;
}

bool World::warp(Agent& a, const Vec3& p) {
    const NavMeshAgent& c = *a.comp;
    if (!mesh_) return false;
    // Looked up before anything changes: when no mesh is near, the agent keeps its place in the
    // crowd, and update() moves the object back there.
    auto q = nearest(p - Vec3(0, c.baseOffset(), 0),
                     Vec3(c.radius() * 2 + 0.5f, c.height(), c.radius() * 2 + 0.5f), nullptr);
    if (!q) return false;
    // The agent is taken out and added anew at the new spot, where place() also sends its
    // destination again.
    if (a.idx >= 0) crowd_->removeAgent(a.idx);
    a.transform->setPosition(*q + Vec3(0, c.baseOffset(), 0));
    return place(a);
}

void World::stop(Agent& a, bool stopped) {
    if (a.idx < 0 || !crowd_) return;
    if (stopped)
        crowd_->resetMoveTarget(a.idx);
    else if (a.hasDest && a.targetRef && !a.arrived)
        crowd_->requestMoveTarget(a.idx, a.targetRef, &a.target.x);
}

float World::remaining(const Agent& a) const {
    if (!a.hasDest || !a.targetRef || a.idx < 0 || !crowd_) return 0;
    const dtCrowdAgent* ca = crowd_->getAgent(a.idx);
    const Vec3 pos = vec(ca->npos);
    // Without corners there is no path to measure, so the straight distance has to do.
    if (a.arrived || ca->ncorners == 0) return glm::distance(pos, a.target);
    float d = 0;
    Vec3 prev = pos;
    for (int i = 0; i < ca->ncorners; ++i) {
        const Vec3 c = vec(&ca->cornerVerts[i * 3]);
        d += glm::distance(prev, c);
        prev = c;
        // The crowd knows just the next few corners. If the last one is the end, the sum is
        // complete: from (0,0,0) over (3,0,0) to (3,0,4) it is 3 + 4 = 7. Otherwise the straight
        // line from the last corner is added, which can be shorter than the real way.
        if (ca->cornerFlags[i] & DT_STRAIGHTPATH_END) return d;
    }
    return d + glm::distance(prev, a.target);
}

Vec3 World::velocity(const Agent& a) const {
    if (a.idx < 0 || !crowd_) return Vec3(0.f);
    return vec(crowd_->getAgent(a.idx)->vel);
}

std::vector<Vec3> World::path(const Vec3& from, const Vec3& to) const {
    std::vector<Vec3> out;
    dtPolyRef a = 0, b = 0;
    auto pa = nearest(from, Vec3(2, 4, 2), &a);
    auto pb = nearest(to, Vec3(2, 4, 2), &b);
    // Only the goal gets the wider search; a start far from the mesh gives an empty path.
    if (!pb) pb = nearest(to, Vec3(50, 50, 50), &b);
    // Passing this also means that `query_` exists, since nearest() finds nothing without it.
    if (!pa || !pb) return out;
    dtPolyRef polys[256];
    int n = 0;
    if (dtStatusFailed(query_->findPath(a, b, &pa->x, &pb->x, &filter_, polys, &n, 256)) || n == 0)
        return out;
    Vec3 end = *pb;
    // Happens when the goal cannot be reached, or when the way takes more than 256 polygons.
    if (polys[n - 1] != b) {
        // Partial path: end at the closest point of the last polygon reached.
        float c[3];
        query_->closestPointOnPoly(polys[n - 1], &pb->x, c, nullptr);
        end = vec(c);
    }
    float pts[256 * 3];
    int np = 0;
    query_->findStraightPath(&pa->x, &end.x, polys, n, pts, nullptr, nullptr, &np, 256);
    for (int i = 0; i < np; ++i) out.push_back(vec(&pts[i * 3]));
    return out;
}

void World::update(float dt) {
    // No crowd yet: no agent was placed, so none moves.
    if (!crowd_ || !(dt > 0)) return;
    // An agent whose object was moved from outside goes where it was put.
    for (auto& ap : agents_) {
        Agent& a = *ap;
        // A warp can fail to place the agent again and leave its index at -1, hence the test in
        // the second loop.
        if (a.idx >= 0 && a.transform->version() != a.version) warp(a, a.transform->position());
    }
    crowd_->update(dt, nullptr);
    PhysicsWorld* physics = engine_.service<PhysicsWorld>();
    for (auto& ap : agents_) {
        Agent& a = *ap;
        if (a.idx < 0) continue;
        const dtCrowdAgent* ca = crowd_->getAgent(a.idx);
        const NavMeshAgent& c = *a.comp;
        Transform& t = *a.transform;
        t.setPosition(ground(vec(ca->npos), physics) + Vec3(0, c.baseOffset(), 0));
        // Turn toward where it walks, at most angularSpeed degrees per second.
        const Vec3 v(ca->vel[0], 0.f, ca->vel[2]);
        // Below this speed the direction is mostly noise and would make a standing agent twitch.
        if (glm::length(v) > 0.05f) {
            const Vec3 fwd = t.forward();
            const float cur = std::atan2(fwd.x, fwd.z);
            const float want = std::atan2(v.x, v.z);
            // Brings the turn into half a circle either way: from -170 to 170 degrees is -20, not
            // 340.
            float delta = std::remainder(want - cur, 2.f * glm::pi<float>());
            // 120 degrees per second at 60 frames per second allows 2 degrees a frame.
            const float maxTurn = glm::radians(std::max(0.f, c.angularSpeed())) * dt;
            delta = std::clamp(delta, -maxTurn, maxTurn);
            t.setRotation(glm::angleAxis(cur + delta, Vec3(0, 1, 0)));
        }
        a.version = t.version();
        if (a.hasDest && !a.arrived && a.targetRef && !c.isStopped()) {
            const float left = remaining(a);
            if (left <= std::max(c.stoppingDistance(), kArrive)) {
                crowd_->resetMoveTarget(a.idx);
                // `hasDest` stays set, so asking for the same point again is recognised and starts
                // no new walk.
                a.arrived = true;
                continue;
            }
            // Brake so it comes to rest at its stopping distance; steer freely over the last stretch.
            const float brake =
                c.stoppingDistance() > 0
                    ? std::sqrt(2 * std::max(0.f, c.acceleration()) * (left - c.stoppingDistance()))
                    : -1.f;
            const bool near = left - c.stoppingDistance() < c.radius() * 2;
            // The braking speed is sqrt(2 * acceleration * distance): with acceleration 8 and 0.25
            // left before the stopping distance it is 2, which caps a speed of 3.5; with 4 left it
            // is 8 and no cap applies.
            const float cap = brake >= 0 && brake < c.speed() ? brake : -1.f;
            // The crowd gets new parameters only on a real change, not for each tiny shift of the
            // cap.
            if (near != a.nearEnd || std::abs(cap - a.speedCap) > 0.01f) {
                a.nearEnd = near;
                a.speedCap = cap;
                params(a);
            }
        }
    }
}

}  // namespace engine::nav::detail
