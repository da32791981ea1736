/*
 * Counts picked-up items in the shared `score::theScore` and turns the count into a one-time
 * reward. The items raise the count and destroy themselves without touching a `score` object;
 * `score::update` reads the count whenever it runs, writes it to the text and starts the reward
 * routine. The story panel toggle at the end is independent of the counter.
 */
#include "game/world/collectibles.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "game/common/named_input.h"
#include "game/common/sequencer.h"

namespace game {

void collection::describe(engine::Describe& d) {
    d.field("range", &collection::range);
}

void collection::update() {
    if (acts(inputs::EE.pressed())) {
        ++score::theScore;
        scene().destroy(gameObject());
    }
}

// The item goes at the end of the frame; a second collider entering before then must not count it again.
void collection_Past2After::onTriggerEnter(engine::Collider&) {
    if (counted_) return;
    counted_ = true;
    ++score::theScore;
    scene().destroy(gameObject());
}

void score::describe(engine::Describe& d) {
    d.field("scoreText", &score::scoreText)
        .field("five", &score::five)
        .field("newRange", &score::newRange)
        .field("m0", &score::m0)
        .field("m1", &score::m1)
        .field("m2", &score::m2)
        .field("m3", &score::m3)
        .field("m4", &score::m4)
        .field("m5", &score::m5)
        .field("m6", &score::m6)
        .field("m7", &score::m7)
        .field("m8", &score::m8)
        .field("m9", &score::m9)
        .field("mm", &score::mm)
        .field("shootAC", &score::shootAC)
        .field("c3", &score::c3);
}

// A missing reference makes only the action that uses it do nothing; the rest of the step goes on.
void score::start() {
    // What the reward shows later has to start hidden, whatever state the scene gave it.
    for (auto* o : {&five, &newRange, &c3, &mm}) setActiveIfSet(*o, false);
    gunAS = gameObject().getComponent<engine::AudioSource>();
}

void score::update() {
    if (engine::GameObject* t = scoreText.get())
        if (auto* text = t->getComponent<engine::ui::Text>()) text->text = std::to_string(theScore);
    // With the limit at 3, a count of 4 is the first to pass. Later updates still find the count
    // above 3, and `zz` is what keeps them from starting the routine again.
    if (theScore > kRewardAbove && !zz) startRoutine(reward());
}

engine::Routine score::reward() {
    // Set ahead of the wait below, because `update` goes on running while the caption shows.
    zz = true;
    setActiveIfSet(five, true);
    setActiveIfSet(newRange, true);
    if (engine::AudioSource* s = gunAS.get(); s && shootAC.get()) s->playOneShot(shootAC);
    for (engine::Ref<engine::GameObject>* m : {&m0, &m1, &m2, &m3, &m4, &m5, &m6, &m7, &m8, &m9})
        if (engine::GameObject* g = m->get()) scene().destroy(*g);
    setActiveIfSet(c3, true);
    co_await engine::seconds(kCaptionSeconds);
    setActiveIfSet(c3, false);
    setActiveIfSet(mm, true);
}

void specialItems::describe(engine::Describe& d) {
    d.field("c", &specialItems::c).field("StoryPanel", &specialItems::StoryPanel);
}

void specialItems::update() {
    if (!inputs::item.pressed().fired(input())) return;
    // The old value picks the branch, as `c` is already flipped by then. First press: `was` is
    // false, `c` becomes true and time stops; second press: `was` is true, `c` becomes false and
    // time runs.
    const bool was = c;
    c = !c;
    if (!was) {
        engine().setTimeScale(0);
        StoryPanel->setActive(true);
    } else {
        StoryPanel->setActive(false);
        engine().setTimeScale(1);
    }
}

}  // namespace game
