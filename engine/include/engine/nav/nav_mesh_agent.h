#pragma once
// An agent that walks its object over the scene's navigation mesh toward a destination, steering around
// other agents. Setting the same destination again is free: no new path is asked for.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Describe;
namespace nav::detail {
struct Agent;
class World;
}  // namespace nav::detail

/// Walks its object along the scene's nav mesh to a destination, steering round other agents.
class NavMeshAgent : public Component {
public:
    /// Leaves the crowd if still in it.
    ~NavMeshAgent() override;

    /// Heads for `target`, or for the nearest reachable point of the mesh when it is off the mesh.
    /// False when the agent is not on a mesh or nothing near the target is.
    bool setDestination(const Vec3& target);
    /// The point the agent heads for (on the mesh), or its own position without a destination.
    Vec3 destination() const;
    /// Distance left along the path to the destination (0 without one).
    float remainingDistance() const;
    /// Whether it is on its way to a destination it has not reached yet.
    bool hasPath() const;
    /// Puts the agent at `position` (on the mesh) at once, keeping its destination.
    bool warp(const Vec3& position);
    /// A stopped agent keeps its destination but does not move.
    bool isStopped() const { return isStopped_; }
    /// Stops or resumes walking; the destination stays.
    void setStopped(bool stopped);
    /// Actual velocity in units/s.
    Vec3 velocity() const;
    /// Whether the agent stands on the scene's nav mesh.
    bool isOnNavMesh() const;

    /// Top speed in units/s (default 3.5).
    float speed() const { return speed_; }
    /// Sets the top speed (units/s).
    void setSpeed(float s);
    /// Degrees per second the object turns to face where it walks.
    float angularSpeed() const { return angularSpeed_; }
    /// Sets the turn rate (degrees/s; default 120).
    void setAngularSpeed(float s) { angularSpeed_ = s; }
    /// Acceleration in units/s² (default 8).
    float acceleration() const { return acceleration_; }
    /// Sets the acceleration (units/s²).
    void setAcceleration(float a);
    /// The agent stops once this close to its destination (along the path).
    float stoppingDistance() const { return stoppingDistance_; }
    /// Sets the stopping distance (units; default 0).
    void setStoppingDistance(float d) { stoppingDistance_ = d; }
    /// Radius used to keep clear of walls and other agents, units (default 0.5).
    float radius() const { return radius_; }
    /// Height, units (default 2).
    float height() const { return height_; }
    /// Height of the object's origin above the mesh surface.
    float baseOffset() const { return baseOffset_; }

    /// Joins the nav world's crowd.
    void onEnable() override;
    /// Leaves the crowd.
    void onDisable() override;
    /// Leaves the crowd for good.
    void onDestroy() override;
    /// Its scene fields: speed, angularSpeed, acceleration, stoppingDistance, radius, height, baseOffset,
    /// isStopped.
    static void describe(Describe& d);

private:
    friend class nav::detail::World;
    // The nav world's record of this agent (null while it has none).
    nav::detail::Agent* agent = nullptr;
    float speed_ = 3.5f;
    float angularSpeed_ = 120.f;
    float acceleration_ = 8.f;
    float stoppingDistance_ = 0.f;
    float radius_ = 0.5f;
    float height_ = 2.f;
    float baseOffset_ = 0.f;
    bool isStopped_ = false;
};

}  // namespace engine
