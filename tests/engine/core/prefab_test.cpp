// Prefab instances: a copy of prefabs/NAME.json with the instance's header, its overrides and its extra
// children; prefabs nest; a cycle, an unknown prefab or an override of a missing field is an error naming
// the file and the JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
namespace fs = std::filesystem;

// A temporary scenes folder with two prefabs: Lamp, which has a Bulb child, and Post, which nests
// a Lamp under the name Top. Tests add their own scene and prefab files with write() before they
// load or validate anything.
struct PrefabFolder {
    testing_support::TempDir dir;
    PrefabFolder() {
        // An output stream does not create folders, and write() does not check for failure, so
        // this must come first.
        fs::create_directories(fs::path(dir.path()) / "prefabs");
        write("build.json", R"({"scenes":["s"]})");
        // The Probe gives its fields beside the type, while the Quiet puts them in a "fields"
        // object; both forms have to load.
        write("prefabs/Lamp.json", R"({"name":"Lamp","comment":"a lamp with a bulb",
            "components":[{"type":"Probe","label":"lamp","speed":1}],
            "children":[{"name":"Bulb","position":[0,0.5,0],"components":[{"type":"Quiet","fields":{"value":1}}]}]})");
        write("prefabs/Post.json", R"({"name":"Post","components":[{"type":"Quiet","value":7}],
            "children":[{"prefab":"Lamp","name":"Top","position":[0,3,0]}]})");
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before write() returns. Writing an existing name replaces its content.
        std::ofstream(fs::path(dir.path()) / name) << text;
    }
};

// Looks through direct children only and returns the first match, or null if there is none. Unlike
// Scene::find it also sees inactive objects, which the switched-off Top needs.
GameObject* childNamed(GameObject* o, const std::string& name) {
    for (Transform* c : o->transform().children())
        if (c->gameObject().name() == name) return &c->gameObject();
    return nullptr;
}
}  // namespace

TEST(Prefabs, InstancesTakeTheirHeaderOverridesAndExtraChildrenAndNest) {
    PrefabFolder f;
    // An override key is a slash-separated path of child names from the instance's root, then a
    // component and field, as in "Top/Bulb/Quiet.value". "Top.active" and "Bulb.position" set a
    // property of the child object itself. p2 has no overrides, so it shows whether those of p1
    // leak into the shared prefab. "@p1" refers to the object with that file id.
    f.write("s.json", R"({"objects":[
        {"id":"p1","prefab":"Post","position":[1,0,0],
         "set":{"Top/Probe.label":"first","Top/Bulb/Quiet.value":5,"Top.active":false},
         "children":[{"id":"extra","name":"Sign"}]},
        {"id":"p2","prefab":"Post","name":"Post2"},
        {"id":"l","prefab":"Lamp","set":{"Probe.other":"@p1","Probe.enabled":false,"Bulb.position":[0,2,0]}}]})");
    World w({.scenesDir = f.dir.path(), .registerTypes = probes::registerProbes});
    ASSERT_TRUE(w.load("s"));
    Scene& s = w.scene();

    GameObject* p1 = s.findByFileId("p1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->name(), "Post") << "the prefab's name unless the instance has one";
    EXPECT_FLOAT_EQ(p1->transform().localPosition().x, 1);
    EXPECT_EQ(p1->getComponent<probes::Quiet>()->value, 7);
    ASSERT_EQ(p1->transform().children().size(), 2u);
    // Index 0 is the prefab's own child; the instance's extra child is appended after it at index
    // 1.
    GameObject* top = &p1->transform().children()[0]->gameObject();
    EXPECT_EQ(top->name(), "Top");
    EXPECT_EQ(p1->transform().children()[1]->gameObject().fileId(), "extra")
        << "extra children after the prefab's";
    EXPECT_FLOAT_EQ(top->transform().localPosition().y, 3) << "the nested instance's own header";
    EXPECT_FALSE(top->activeSelf());
    EXPECT_EQ(top->getComponent<probes::Probe>()->label, "first");
    GameObject* bulb = childNamed(top, "Bulb");
    ASSERT_NE(bulb, nullptr);
    EXPECT_EQ(bulb->getComponent<probes::Quiet>()->value, 5) << "an override inside a nested prefab";

    GameObject* p2 = s.findByFileId("p2");
    EXPECT_EQ(p2->name(), "Post2");
    GameObject* top2 = childNamed(p2, "Top");
    ASSERT_NE(top2, nullptr);
    EXPECT_TRUE(top2->activeSelf()) << "one instance's overrides leave the others alone";
    EXPECT_EQ(top2->getComponent<probes::Probe>()->label, "lamp");
    // Still the 1 written in Lamp.json, although p1 changed the same nested field to 5.
    EXPECT_EQ(childNamed(top2, "Bulb")->getComponent<probes::Quiet>()->value, 1);

    GameObject* lamp = s.findByFileId("l");
    EXPECT_EQ(lamp->getComponent<probes::Probe>()->other.get(), p1) << "an override may be a reference";
    EXPECT_FALSE(lamp->getComponent<probes::Probe>()->enabled());
    EXPECT_FLOAT_EQ(childNamed(lamp, "Bulb")->transform().localPosition().y, 2);
}

// Each row breaks one thing and gives the file, JSON path and message expected for it. Loading and
// validating are both tried, since loading only tells that it failed while validating tells where.
TEST(Prefabs, ACycleAnUnknownPrefabOrAMissingFieldIsAnErrorWithFileAndPath) {
    struct Row {
        const char* name;
        const char* scene;
        // For a cycle this is not the scene but the prefab whose child closes the ring: the scene
        // enters Ring, Ring holds Loop, and Loop asks for Ring again.
        const char* file;  // the file the issue names
        const char* path;
        const char* message;
    };
    // The paths are JSON Pointers, where a slash inside a key is written as ~1. The key
    // "Top/Bulb/Quiet.size" therefore ends its path as "Top~1Bulb~1Quiet.size", while the slashes
    // between steps stay as they are.
    const Row rows[] = {
        {"unknown", R"({"objects":[{"id":"a","prefab":"Nope"}]})", "s.json", "/objects/0/prefab",
         "unknown prefab 'Nope'"},
        {"cycle", R"({"objects":[{"id":"a","prefab":"Ring"}]})", "Loop.json", "/children/0/prefab",
         "prefab cycle: Ring -> Loop -> Ring"},
        {"field", R"({"objects":[{"id":"a","prefab":"Lamp","set":{"Probe.colour":1}}]})", "s.json",
         "/objects/0/set/Probe.colour", "type 'Probe' has no field 'colour'"},
        {"nested field",
         R"({"objects":[{"id":"a","children":[{"prefab":"Post","set":{"Top/Bulb/Quiet.size":1}}]}]})",
         "s.json", "/objects/0/children/0/set/Top~1Bulb~1Quiet.size", "type 'Quiet' has no field 'size'"},
        {"child", R"({"objects":[{"id":"a","prefab":"Post","set":{"Base/Probe.label":"x"}}]})", "s.json",
         "/objects/0/set/Base~1Probe.label", "no child 'Base'"},
        {"component", R"({"objects":[{"id":"a","prefab":"Lamp","set":{"Light.range":3}}]})", "s.json",
         "/objects/0/set/Light.range", "no component or child 'Light'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new folder for each row keeps one broken scene from affecting the next. Ring and Loop
        // are present every time, but validating the scene must report them only if the scene uses
        // them.
        PrefabFolder f;
        f.write("prefabs/Ring.json", R"({"name":"Ring","children":[{"prefab":"Loop"}]})");
        f.write("prefabs/Loop.json", R"({"name":"Loop","children":[{"prefab":"Ring"}]})");
        f.write("s.json", r.scene);
        World w({.scenesDir = f.dir.path(), .registerTypes = probes::registerProbes});
        EXPECT_FALSE(w.engine().scenes().loadNow("s")) << "a broken instance loads nothing";
        // Shares the world's registry, because type and field names can only be checked against
        // registered types.
        SceneFiles files(f.dir.path(), &w.runtime().registry());
        const auto issues = files.validate(files.pathOf("s"));
        // Exactly one issue: a single fault must not set off follow-up errors. The message tests
        // for an empty list first, as it is built when the count is 0 too.
        ASSERT_EQ(issues.size(), 1u) << (issues.empty() ? "" : issues[0].text());
        EXPECT_EQ(fs::path(issues[0].file).filename(), r.file);
        EXPECT_EQ(issues[0].path, r.path);
        EXPECT_NE(issues[0].message.find(r.message), std::string::npos) << issues[0].text();
    }
}

TEST(Prefabs, ValidateChecksEachPrefabFileOnItsOwn) {
    PrefabFolder f;
    f.write("s.json", R"({"objects":[{"id":"a","prefab":"Lamp"}]})");
    // No scene uses Bad, so its error can only come from checking the prefab files themselves. The
    // path starts at the prefab's own root, not at an instance.
    f.write("prefabs/Bad.json", R"({"name":"Bad","components":[{"type":"Probe","speed":"fast"}]})");
    // Validation needs just a registry, no running world. SceneFiles gets a pointer to it, so the
    // registry is declared first and outlives it.
    Registry reg;
    probes::registerProbes(reg);
    SceneFiles files(f.dir.path(), &reg);
    const auto issues = files.validateAll();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(fs::path(issues[0].file).filename(), "Bad.json");
    EXPECT_EQ(issues[0].path, "/components/0/speed");
}
