/*
 * Restores positions from float keys in the preferences store and writes them back during play.
 * saveload reads its keys in awake, applies them in start and overwrites them on each update,
 * whereas saveload2 only refreshes its fields in update and writes the store when its trigger is
 * entered. Both must restore before their first update, which replaces the loaded values with the
 * current ones.
 */
#include "game/shell/position_save.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/common/prefs_of.h"

namespace game {
void saveload::describe(engine::Describe& d) {
    d.field("thisCharactersXposition", &saveload::thisCharactersXposition)
        .field("thisCharactersYposition", &saveload::thisCharactersYposition)
        .field("thisCharactersZposition", &saveload::thisCharactersZposition)
        .field("thisCharactersXrotation", &saveload::thisCharactersXrotation)
        .field("thisCharactersYrotation", &saveload::thisCharactersYrotation)
        .field("thisCharactersZrotation", &saveload::thisCharactersZrotation);
}

void saveload::awake() {
    // Values given to these fields beforehand are replaced here by the stored pose.
    engine::Prefs& p = prefsOf(*this);
    thisCharactersXposition = p.getFloat("MyPositionX");
    thisCharactersYposition = p.getFloat("MyPositionY");
    thisCharactersZposition = p.getFloat("MyPositionZ");
    thisCharactersXrotation = p.getFloat("MyRotationX");
    thisCharactersYrotation = p.getFloat("MyRotationY");
    thisCharactersZrotation = p.getFloat("MyRotationZ");
}

void saveload::start() {
    transform().setPosition({thisCharactersXposition, thisCharactersYposition, thisCharactersZposition});
    transform().setRotation(
        engine::quatFromEuler({thisCharactersXrotation, thisCharactersYrotation, thisCharactersZrotation}));
}

void saveload::update() {
    // The key names are fixed, so two objects carrying this behaviour would overwrite each other's
    // pose, and the last to update would win.
    engine::Prefs& p = prefsOf(*this);
    const engine::Vec3 pos = transform().position();
    const engine::Vec3 rot = transform().eulerAngles();
    p.setFloat("MyPositionX", pos.x);
    p.setFloat("MyPositionY", pos.y);
    p.setFloat("MyPositionZ", pos.z);
    p.setFloat("MyRotationX", rot.x);
    p.setFloat("MyRotationY", rot.y);
    p.setFloat("MyRotationZ", rot.z);
}

void saveload2::describe(engine::Describe& d) {
    d.field("thePlayer", &saveload2::thePlayer)
        .field("xPos", &saveload2::xPos)
        .field("yPos", &saveload2::yPos)
        .field("zPos", &saveload2::zPos);
}

void saveload2::start() {
    // The key names differ from those of saveload, so the two kinds of save never overwrite each
    // other.
    engine::Prefs& p = prefsOf(*this);
    xPos = p.getFloat("XPosition");
    yPos = p.getFloat("YPosition");
    zPos = p.getFloat("ZPosition");
    thePlayer->transform().setPosition({xPos, yPos, zPos});
}

void saveload2::update() {
    const engine::Vec3 pos = thePlayer->transform().position();
    xPos = pos.x;
    yPos = pos.y;
    zPos = pos.z;
}

// Any collider counts (a thrown prop too); what is written is the last frame's position.
void saveload2::onTriggerEnter(engine::Collider&) {
    // If the player was at x 3 in the last update and has reached 4 when the trigger fires, 3 is
    // stored.
    engine::Prefs& p = prefsOf(*this);
    p.setFloat("XPosition", xPos);
    p.setFloat("YPosition", yPos);
    p.setFloat("ZPosition", zPos);
}

}  // namespace game
