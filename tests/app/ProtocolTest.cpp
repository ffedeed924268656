// The automation protocol's handler, in-process: answer shapes, errors that
// change nothing, and what each command does to the game.
#include "AppFixture.h"

#include "engine/input/InputSystem.h"

#include <cmath>

namespace {

// Looks only at whether the keys are present: values and extra members are not checked, so callers
// add their own checks for those. It gives up at the first missing name, and callers stream the
// whole answer or rely on the test name to show which one was absent.
bool HasMembers(const JsonValue& answer, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!answer.contains(n)) return false;
    return true;
}

}  // namespace

// Asks for the state before a frame has run, so the frame number must be 0 and the time scale its
// plain 1.0. An answer holds an "id" member only when the request had one.
TEST_F(ProtocolTest, StateReportsTheRunAndEchoesTheId) {
    JsonValue a = Ok({{"id", 7}, {"cmd", "state"}});
    EXPECT_EQ(a["id"], 7);
    EXPECT_TRUE(HasMembers(a, {"scene", "frame", "time", "unscaledTime", "timeScale", "audioPaused"}))
        << a.dump();
    EXPECT_EQ(a["scene"], "Main");
    EXPECT_EQ(a["frame"], 0);
    EXPECT_EQ(a["timeScale"], 1.0);
    EXPECT_EQ(a["audioPaused"], false);
    // Any JSON value is echoed as it was sent; the answer starts with "ok".
    JsonValue b = Ok({{"cmd", "state"}, {"id", {{"run", "x"}, {"n", 2}}}});
    EXPECT_EQ(b["id"], (JsonValue{{"run", "x"}, {"n", 2}}));
    EXPECT_EQ(b.begin().key(), "ok");
    EXPECT_FALSE(Ok({{"cmd", "state"}}).contains("id"));
}

// Whole frames are the unit: a number of seconds is turned into frames and rounded up, so 0.51 s
// is 30.6 frames and runs 31, while 0.5 s is exactly 30 and must not become 31 through rounding
// noise.
TEST_F(ProtocolTest, StepAndRunCountWholeFrames) {
    struct Case {
        JsonValue request;
        // The expected growth of the frame counter, not its value after the request. 3.0 is
        // accepted as a count since it is whole; the bad-line test has 1.5 refused.
        int64_t frames;  // frames the request runs
    } cases[] = {
        {{{"cmd", "step"}, {"frames", 10}}, 10},
        {{{"cmd", "step"}, {"frames", 0}}, 0},
        {{{"cmd", "step"}, {"frames", 3.0}}, 3},
        {{{"cmd", "run"}, {"seconds", 1.0}}, 60},  // exactly 60 frames of 1/60 s
        {{{"cmd", "run"}, {"seconds", 0.01}}, 1},  // rounded up
        {{{"cmd", "run"}, {"seconds", 0.0}}, 0},
        {{{"cmd", "run"}, {"seconds", 0.5}}, 30},
        {{{"cmd", "run"}, {"seconds", 0.51}}, 31},
    };
    for (const Case& c : cases) {
        // The cases share one engine and its counter keeps growing, so each is measured against
        // the count just before it.
        const int64_t before = engine.GetTime().FrameCount();
        JsonValue a = Ok(c.request);
        EXPECT_EQ(a["frame"].get<int64_t>() - before, c.frames) << c.request.dump();
        EXPECT_EQ(a["frame"], engine.GetTime().FrameCount());
        EXPECT_TRUE(HasMembers(a, {"scene", "time", "unscaledTime", "timeScale", "audioPaused"}));
    }
    // The sum of the table: 10 + 0 + 3 + 60 + 1 + 0 + 30 + 31 = 135 frames of 1/60 s, or 2.25 s. A
    // case added or changed above changes this number too.
    EXPECT_NEAR(engine.GetTime().UnscaledTime(), 135.0 / 60.0, 1e-4);
}

TEST_F(ProtocolTest, RunUsesTheChosenFrameTime) {
    // A second handler on the same engine, with 0.1 s per frame and an empty screenshot callback.
    // One second then takes 10 frames where the fixture's handler would take 60. The time is
    // compared with a tolerance because 0.1f is not exactly a tenth.
    Protocol slow(engine, ProtocolOptions{0.1f, {}});
    JsonValue a = JsonValue::parse(slow.HandleLine(R"({"cmd":"run","seconds":1})"));
    EXPECT_EQ(a["frame"], 10);
    EXPECT_NEAR(a["unscaledTime"].get<double>(), 1.0, 1e-5);
}

// All lines go to one engine, one after the other, and the state is compared once at the end, so a
// line that changed something shows up even if its own answer looked right.
TEST_F(ProtocolTest, BadLinesGetAnErrorAndChangeNothing) {
    // Start from values that differ from a fresh scene: 2 frames and a count of 5. A reload or a
    // reset caused by a bad line would then be visible as well as a plain write.
    Ok({{"cmd", "step"}, {"frames", 2}});
    RootProbe().count = 5;
    // The lines fail at different depths: text that does not parse, JSON that is not an object, a
    // missing or unknown command, then missing, mistyped, out-of-range or unresolvable arguments.
    // For example 3000000000 is above the largest 32-bit int, 2147483647, 30 February is no date,
    // and "Root" lacks the leading slash of a path.
    const std::string lines[] = {
        "not json",
        "{\"cmd\":\"step\",\"frames\":",
        "",
        "[1,2,3]",
        "42",
        R"({"frames":3})",
        R"({"cmd":7})",
        R"({"cmd":"fly"})",
        R"({"cmd":"step"})",
        R"({"cmd":"step","frames":"ten"})",
        R"({"cmd":"step","frames":-1})",
        R"({"cmd":"step","frames":1.5})",
        R"({"cmd":"step","frames":100000000000})",
        R"({"cmd":"run","seconds":-1})",
        R"({"cmd":"run","seconds":"1"})",
        R"({"cmd":"load"})",
        R"({"cmd":"load","scene":"Nowhere"})",
        R"({"cmd":"get","path":"/Nobody","component":"AppProbe","field":"count"})",
        R"({"cmd":"get","path":"Root","component":"AppProbe","field":"count"})",
        R"({"cmd":"get","path":"/Root","component":"AppProbe","field":"nothing"})",
        R"({"cmd":"get","path":"/Root","component":"Unheard","field":"count"})",
        R"({"cmd":"get","path":"/Root/Child","component":"AppProbe","field":"count"})",
        R"({"cmd":"set","path":"/Root","component":"AppProbe","field":"count","value":"many"})",
        R"({"cmd":"set","path":"/Root","component":"AppProbe","field":"count"})",
        R"({"cmd":"call","path":"/Root","component":"AppProbe","method":"Fly"})",
        R"({"cmd":"call","path":"/Root","component":"AppProbe","method":"Add","args":[1]})",
        R"({"cmd":"call","path":"/Root","component":"AppProbe","method":"Add","args":[1,"2"]})",
        R"({"cmd":"call","path":"/Root","component":"AppProbe","method":"Bump","args":{"a":1}})",
        R"({"cmd":"text","path":"/Root"})",
        R"({"cmd":"anim","path":"/Root","param":"aniSpeed"})",
        R"({"cmd":"anim","path":"/Speaker","param":"nope"})",
        R"({"cmd":"audio","path":"/Root"})",
        R"({"cmd":"click","path":"/Root"})",
        R"({"cmd":"pointer","phase":"hover","x":1,"y":1})",
        R"({"cmd":"pointer","phase":"down","x":"1","y":1})",
        R"({"cmd":"key","key":"f13"})",
        R"({"cmd":"key","key":"a","phase":"tap"})",
        R"({"cmd":"teleport","path":"/Root","position":[1,2]})",
        R"({"cmd":"teleport","path":"/Root","position":[1,2,"3"]})",
        R"({"cmd":"velocity","path":"/Root","value":[1,2,3]})",
        R"({"cmd":"velocity","path":"/Crate","value":[1,2]})",
        R"({"cmd":"drive","throttle":2})",
        R"({"cmd":"store_get"})",
        R"({"cmd":"store_set","key":"TotalCash","type":"int","value":1.5})",
        R"({"cmd":"store_set","key":"TotalCash","type":"int","value":3000000000})",
        R"({"cmd":"store_set","key":"TotalCash","type":"int","value":"5"})",
        R"({"cmd":"store_set","key":"TotalCash","type":"money","value":5})",
        R"({"cmd":"store_set","key":"UserName","type":"string","value":5})",
        R"({"cmd":"log","since":-1})",
        R"({"cmd":"clock","set":"2026-02-30T10:00:00"})",
        R"({"cmd":"clock","advance":"soon"})",
        R"({"cmd":"screenshot","file":"/tmp/x.png"})",
        R"({"cmd":"find"})",
        R"({"cmd":"find","path":"/Root","tag":"Player"})",
        R"({"cmd":"find","component":"Unheard"})",
        R"({"cmd":"find_all","path":"/Root"})",
    };
    // Taken before the loop so that the refused store_set lines can be shown to have left no key
    // behind, not even one with a converted value.
    const JsonValue storeBefore = Protocol::StoreValues(engine.Store());
    for (const std::string& line : lines) {
        JsonValue a = AskLine(line);
        EXPECT_EQ(a["ok"], false) << line << " -> " << a.dump();
        // Fatal, unlike the checks around it, because the next line reads the member as a string
        // and would throw if it were absent or of another type.
        ASSERT_TRUE(a.contains("error") && a["error"].is_string()) << line;
        const std::string e = a["error"].get<std::string>();
        EXPECT_GT(e.size(), 10u) << line;
        EXPECT_EQ(e.back(), '.') << "one sentence: " << e;
        // Answers are read line by line, so a raw line break inside the message would also be
        // awkward for whoever prints it.
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
        EXPECT_FALSE(protocol.QuitRequested()) << line;
    }
    // Still the 2 frames from the start: the refused step, run and click lines did not run part of
    // their work before failing.
    EXPECT_EQ(engine.GetTime().FrameCount(), 2);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Main");
    EXPECT_EQ(RootProbe().count, 5);
    EXPECT_EQ(Protocol::StoreValues(engine.Store()), storeBefore);
    // Pressing the canvas button hides this label, as the click test shows, so a label that is
    // still active means no press reached the button.
    EXPECT_TRUE(engine.ActiveScene()->FindPath("/Canvas/Label")->ActiveSelf());
}

// Only a fragment of each message is compared, so the wording around it may change. The fragment
// holds the offending name or path as it was sent, which is what lets a driver's author find the
// mistake.
TEST_F(ProtocolTest, ErrorsNameWhatWasWrong) {
    struct Case {
        JsonValue request;
        std::string fragment;
    } cases[] = {
        {{{"cmd", "fly"}, {"id", 3}}, "Unknown command 'fly'"},
        {{{"cmd", "step"}}, "\"frames\" is missing"},
        {{{"cmd", "step"}, {"frames", "x"}}, "\"frames\" must be a whole number"},
        {{{"cmd", "get"}, {"path", "/Nobody"}, {"component", "AppProbe"}, {"field", "count"}},
         "no object at the path '/Nobody'"},
        {{{"cmd", "get"}, {"path", "/Root"}, {"component", "AppProbe"}, {"field", "nothing"}},
         "'nothing' is not a field of AppProbe"},
        {{{"cmd", "get"}, {"path", "/Root/Child"}, {"component", "AppProbe"}, {"field", "count"}},
         "'/Root/Child' has no AppProbe component"},
        {{{"cmd", "get"}, {"path", "/Root"}, {"component", "Nope"}, {"field", "count"}},
         "no component class named 'Nope'"},
        {{{"cmd", "call"}, {"path", "/Root"}, {"component", "AppProbe"}, {"method", "Fly"}},
         "'Fly' is not a method of AppProbe"},
        {{{"cmd", "load"}, {"scene", "Nowhere"}}, "no scene named 'Nowhere' (scenes: Main, Other)"},
        {{{"cmd", "screenshot"}, {"file", "x.png"}}, "no renderer"},
    };
    for (const Case& c : cases) {
        JsonValue a = Ask(c.request);
        EXPECT_EQ(a["ok"], false);
        EXPECT_NE(a["error"].get<std::string>().find(c.fragment), std::string::npos)
            << c.request.dump() << " -> " << a["error"];
        // The id comes back on errors too. Only the first case sends one; the others skip this
        // check.
        if (c.request.contains("id")) {
            EXPECT_EQ(a["id"], c.request["id"]);
        }
    }
    // rfind with position 0 can match only at the start of the string, so this is a "starts with"
    // test that does not scan the whole message.
    EXPECT_EQ(AskLine("{oops")["error"].get<std::string>().rfind("The line is not JSON", 0), 0u);
}

// The length and nesting limits have their own messages, separate from the one for text that is
// not JSON. Both long lines here are well-formed JSON, so only the limits can be the reason for
// refusing them.
TEST_F(ProtocolTest, OverLongAndDeepLinesAreRefusedUnparsed) {
    // 200 arrays inside one another, all closed again, within the request object.
    std::string deep = R"({"cmd":"state","x":)" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_NE(AskLine(deep)["error"].get<std::string>().find("nested deeper"), std::string::npos);
    // The padding alone is as long as the limit, so the braces, keys and quotes around it push the
    // line over.
    std::string longLine = R"({"cmd":"state","pad":")" + std::string(Protocol::kMaxLineBytes, 'x') + "\"}";
    EXPECT_NE(AskLine(longLine)["error"].get<std::string>().find("longer than"), std::string::npos);
    // Brackets inside strings do not count, and a CR line end is fine.
    EXPECT_EQ(AskLine(R"({"cmd":"state","x":")" + std::string(200, '[') + "\"}\r")["ok"], true);
}

// Load runs one frame itself before it answers: 3 frames stepped plus that one gives 4. The
// counter goes on across scenes instead of starting again at 0.
TEST_F(ProtocolTest, LoadAnswersAfterTheFirstFrameOfTheNewScene) {
    Ok({{"cmd", "step"}, {"frames", 3}});
    JsonValue a = Ok({{"cmd", "load"}, {"scene", "Other"}});
    EXPECT_EQ(a["scene"], "Other");
    EXPECT_EQ(a["frame"], 4);
    // Looked up after the load, because the path exists in the new scene only; pointers taken from
    // the old scene must not be used here.
    auto* probe = engine.ActiveScene()->FindPath("/Elsewhere")->GetComponent<AppProbe>();
    EXPECT_TRUE(probe->started) << "start callbacks ran before the answer";
    EXPECT_EQ(probe->updates, 1);
    // The old scene's object can no longer be reached. Finding nothing is a normal answer with
    // "found" false, not an error.
    EXPECT_EQ(Ok({{"cmd", "find"}, {"path", "/Root"}})["found"], false);
}

// A search that matches nothing still answers ok, so a driver can poll for an object. Errors are
// kept for requests that are wrong in themselves, such as an unknown component class.
TEST_F(ProtocolTest, FindDescribesTheObject) {
    JsonValue a = Ok({{"cmd", "find"}, {"path", "/Root"}});
    EXPECT_EQ(a["found"], true);
    EXPECT_EQ(a["path"], "/Root");
    EXPECT_EQ(a["name"], "Root");
    EXPECT_EQ(a["tag"], "Player");
    EXPECT_EQ(a["active"], true);
    EXPECT_EQ(a["activeInHierarchy"], true);
    EXPECT_EQ(a["position"], JsonValue::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(a["localPosition"], JsonValue::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(a["euler"], JsonValue::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(a["localEuler"], JsonValue::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(a["localScale"], JsonValue::array({1.0, 1.0, 1.0}));
    // Children are listed by bare name, so siblings with the same name appear twice here; the
    // index is needed only in paths.
    EXPECT_EQ(a["children"], JsonValue::array({"Child", "Twin", "Twin"}));
    EXPECT_EQ(a["components"], JsonValue::array({"AppProbe"}));

    // Indexes count same-named siblings from 0, so Twin[1] is the second one. Its world position
    // is the parent's (1, 2, 3) plus its own (0, 5, 0), which gives (1, 7, 3).
    JsonValue twin = Ok({{"cmd", "find"}, {"path", "/Root/Twin[1]"}});
    EXPECT_EQ(twin["path"], "/Root/Twin[1]");
    EXPECT_EQ(twin["position"], JsonValue::array({1.0, 7.0, 3.0}));
    EXPECT_EQ(twin["localPosition"], JsonValue::array({0.0, 5.0, 0.0}));
    // A name shared by siblings resolves to the first when no index is given, and the answer
    // spells the index out so that the path is unambiguous.
    EXPECT_EQ(Ok({{"cmd", "find"}, {"path", "/Root/Twin"}})["path"], "/Root/Twin[0]");
    EXPECT_EQ(Ok({{"cmd", "find"}, {"path", "/Root/Twin[2]"}})["found"], false);
    // Comparing the whole answer shows that nothing about an object is given when there is none; a
    // reader must check "found" before the other members.
    EXPECT_EQ(Ok({{"cmd", "find"}, {"path", "/Nobody"}}), (JsonValue{{"ok", true}, {"found", false}}));

    // Inactive objects are found by path and by component, not by tag.
    JsonValue hidden = Ok({{"cmd", "find"}, {"path", "/Hidden"}});
    EXPECT_EQ(hidden["active"], false);
    EXPECT_EQ(hidden["activeInHierarchy"], false);
    // Hides the only object tagged Player, so the tag search has nothing left to match. It is made
    // active again below so that the same search can be seen to succeed.
    engine.ActiveScene()->FindPath("/Root")->SetActive(false);
    EXPECT_EQ(Ok({{"cmd", "find"}, {"tag", "Player"}})["found"], false);
    engine.ActiveScene()->FindPath("/Root")->SetActive(true);
    EXPECT_EQ(Ok({{"cmd", "find"}, {"tag", "Player"}})["path"], "/Root");
    EXPECT_EQ(Ok({{"cmd", "find"}, {"component", "Button"}})["path"], "/Canvas/Button");
    // The button's Image is a Graphic and so is the label's Text; find answers the first match in
    // scene order, which is the button.
    EXPECT_EQ(Ok({{"cmd", "find"}, {"component", "Graphic"}})["path"], "/Canvas/Button")
        << "base classes count";
    EXPECT_EQ(Ok({{"cmd", "find"}, {"tag", "Nobody"}})["found"], false);
}

// Compares the raw text, so the order of members, the ".0" on whole-numbered floats and the
// absence of spaces are all part of what is fixed here. A new member in these answers means
// changing these strings.
TEST_F(ProtocolTest, AnswersGiveTheirMembersInTheirOrderOnTheLine) {
    // The lines as a driver over the pipe reads them, byte for byte.
    EXPECT_EQ(protocol.HandleLine(R"({"cmd":"state","id":"a"})"),
              R"({"ok":true,"id":"a","scene":"Main","frame":0,"time":0.0,"unscaledTime":0.0,"timeScale":1.0,)"
              R"("audioPaused":false})");
    // The request puts "id" before "cmd", yet the answer still begins with "ok" and then "id". The
    // local position is measured from a parent at (640, 360): 100 - 640 = -540 and 100 - 360 =
    // -260.
    EXPECT_EQ(
        protocol.HandleLine(R"({"id":3,"cmd":"find","path":"/Canvas/Button"})"),
        R"({"ok":true,"id":3,"found":true,"path":"/Canvas/Button","name":"Button","tag":"Untagged",)"
        R"("active":true,"activeInHierarchy":true,"position":[100.0,100.0,0.0],)"
        R"("localPosition":[-540.0,-260.0,0.0],)"
        R"("euler":[0.0,0.0,0.0],"localEuler":[0.0,0.0,0.0],"localScale":[1.0,1.0,1.0],)"
        R"("rect":[100.0,100.0,200.0,50.0],"children":[],"components":["RectTransform","Image","PressLog",)"
        R"("Button"]})");
    // A turned parent: a child's own angles and its angles in the world differ; a root's are one.
    engine.ActiveScene()->FindPath("/Root")->SetLocalEulerAngles({0, 90, 0});
    // Both turns are about the y axis, so they simply add up: 90 from the parent and 30 of its own
    // make 120 in the world.
    engine.ActiveScene()->FindPath("/Root/Child")->SetLocalEulerAngles({0, 30, 0});
    JsonValue child = Ok({{"cmd", "find"}, {"path", "/Root/Child"}});
    EXPECT_NEAR(child["euler"][1].get<double>(), 120.0, 1e-3);
    EXPECT_NEAR(child["localEuler"][1].get<double>(), 30.0, 1e-3);
    JsonValue top = Ok({{"cmd", "find"}, {"path", "/Root"}});
    EXPECT_NEAR(top["euler"][1].get<double>(), 90.0, 1e-3);
    // With no parent the two sets of angles are the same values, so they can be compared exactly
    // without a tolerance.
    EXPECT_EQ(top["localEuler"], top["euler"]);
}

TEST_F(ProtocolTest, FindAnswersAUiElementsScreenRectangle) {
    // Pixels, origin bottom-left; objects without a UI rectangle have none.
    EXPECT_EQ(Ok({{"cmd", "find"}, {"path", "/Canvas/Button"}})["rect"],
              JsonValue::array({100.0, 100.0, 200.0, 50.0}));
    // The member is left out altogether rather than given as null, so its presence tells UI
    // elements from other objects.
    EXPECT_FALSE(Ok({{"cmd", "find"}, {"path", "/Root"}}).contains("rect"));
    // It follows the layout of the moment: a moved element answers its new place.
    engine.ActiveScene()
        ->FindPath("/Canvas/Button")
        ->GetComponent<RectTransform>()
        ->SetAnchoredPosition({300, 20});
    // No frame is stepped between the move and the question, so the rectangle must be worked out
    // when asked. Only the corner moves; the size stays 200 by 50.
    EXPECT_EQ(Ok({{"cmd", "find"}, {"path", "/Canvas/Button"}})["rect"],
              JsonValue::array({300.0, 20.0, 200.0, 50.0}));
}

TEST_F(ProtocolTest, FindAllListsPathsInSceneOrder) {
    EXPECT_EQ(Ok({{"cmd", "find_all"}, {"tag", "Player"}})["paths"], JsonValue::array({"/Root"}));
    // The component search includes the inactive object, in line with find. The result is an array
    // even for one match, and an empty one for none.
    EXPECT_EQ(Ok({{"cmd", "find_all"}, {"component", "AppProbe"}})["paths"],
              JsonValue::array({"/Root", "/Hidden"}));
    EXPECT_EQ(Ok({{"cmd", "find_all"}, {"component", "Graphic"}})["paths"],
              JsonValue::array({"/Canvas/Button", "/Canvas/Label"}));
    EXPECT_EQ(Ok({{"cmd", "find_all"}, {"tag", "Nobody"}})["paths"], JsonValue::array());
    // Every answered path resolves back to its object.
    engine.ActiveScene()->FindPath("/Root/Twin[1]")->SetTag("Pair");
    // Tagging both same-named siblings forces paths with an index. If the list gave "/Root/Twin"
    // twice, find would answer "/Root/Twin[0]" and the comparison below would fail.
    engine.ActiveScene()->FindPath("/Root/Twin[0]")->SetTag("Pair");
    const JsonValue pairs = Ok({{"cmd", "find_all"}, {"tag", "Pair"}})["paths"];
    // Without this the loop would pass on an empty list, having checked nothing.
    ASSERT_EQ(pairs.size(), 2u);
    for (const JsonValue& p : pairs) EXPECT_EQ(Ok({{"cmd", "find"}, {"path", p}})["path"], p);
}

// Covers the generic route into components: get and set by field name, call by method name. The
// probe's count is carried through the test, from 12 to 13 to 14, so the order of the requests
// matters.
TEST_F(ProtocolTest, GetSetAndCallReachRegisteredMembers) {
    const JsonValue base = {{"path", "/Root"}, {"component", "AppProbe"}};
    // Merges the given members into a copy of the shared path and component, leaving the base as
    // it was for the next request.
    auto with = [&](JsonValue extra) {
        JsonValue r = base;
        r.update(extra);
        return r;
    };
    EXPECT_EQ(Ok(with({{"cmd", "get"}, {"field", "speed"}}))["value"], 1.5);
    EXPECT_EQ(Ok(with({{"cmd", "get"}, {"field", "offset"}}))["value"], JsonValue::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(Ok(with({{"cmd", "get"}, {"field", "target"}}))["value"], "/Root/Child")
        << "references are paths";

    JsonValue set = Ok(with({{"cmd", "set"}, {"field", "count"}, {"value", 12}}));
    EXPECT_EQ(set, (JsonValue{{"ok", true}}));
    EXPECT_EQ(RootProbe().count, 12);
    // A reference is written in the same form as it is read: a path string, index included. Null
    // clears it, and a path that leads nowhere is an error naming that path.
    Ok(with({{"cmd", "set"}, {"field", "target"}, {"value", "/Root/Twin[1]"}}));
    EXPECT_EQ(RootProbe().target.Get(), engine.ActiveScene()->FindPath("/Root/Twin[1]"));
    Ok(with({{"cmd", "set"}, {"field", "target"}, {"value", nullptr}}));
    EXPECT_EQ(RootProbe().target.Get(), nullptr);
    EXPECT_NE(Error(with({{"cmd", "set"}, {"field", "target"}, {"value", "/Gone"}})).find("'/Gone'"),
              std::string::npos);
    Ok(with({{"cmd", "set"}, {"field", "label"}, {"value", "renamed"}}));
    EXPECT_EQ(RootProbe().label, "renamed");

    // The arguments are matched to the method by position: 2 and 3 in, 5 out. The bad-line test
    // has a wrong number of them or a wrong type refused.
    EXPECT_EQ(Ok(with({{"cmd", "call"}, {"method", "Add"}, {"args", {2, 3}}}))["result"], 5);
    JsonValue bump = Ok(with({{"cmd", "call"}, {"method", "Bump"}}));
    EXPECT_FALSE(bump.contains("result")) << "no result for an operation that returns nothing";
    EXPECT_EQ(RootProbe().count, 13);
    // An empty argument list means the same as leaving "args" out, so the count goes up by one
    // again.
    Ok(with({{"cmd", "call"}, {"method", "Bump"}, {"args", JsonValue::array()}}));
    EXPECT_EQ(RootProbe().count, 14);

    // Engine components are reached the same way, through their base classes too.
    Ok({{"cmd", "set"},
        {"path", "/Canvas/Label"},
        {"component", "Graphic"},
        {"field", "color"},
        {"value", {1, 0, 0, 1}}});
    EXPECT_EQ(
        Ok({{"cmd", "get"}, {"path", "/Canvas/Label"}, {"component", "Text"}, {"field", "color"}})["value"],
        JsonValue::array({1.0, 0.0, 0.0, 1.0}));
}

TEST_F(ProtocolTest, TextAnimAndAudioReadTheirComponents) {
    EXPECT_EQ(Ok({{"cmd", "text"}, {"path", "/Canvas/Label"}})["text"], "Hello");

    // The type of the answer follows the type of the parameter: a number for a float, true or
    // false for a bool.
    EXPECT_EQ(Ok({{"cmd", "anim"}, {"path", "/Speaker"}, {"param", "aniSpeed"}})["value"], 0.5);
    EXPECT_EQ(Ok({{"cmd", "anim"}, {"path", "/Speaker"}, {"param", "isTrue"}})["value"], true);
    EXPECT_EQ(Ok({{"cmd", "anim"}, {"path", "/Speaker"}, {"param", "Walking"}})["value"], false);
    // Changes the parameter through the generic call, with no frame stepped, and the anim command
    // must then see the new value at once.
    Ok({{"cmd", "call"},
        {"path", "/Speaker"},
        {"component", "Animator"},
        {"method", "SetFloat"},
        {"args", {"aniSpeed", 2.0}}});
    EXPECT_EQ(Ok({{"cmd", "anim"}, {"path", "/Speaker"}, {"param", "aniSpeed"}})["value"], 2.0);

    JsonValue audio = Ok({{"cmd", "audio"}, {"path", "/Speaker"}});
    EXPECT_EQ(audio, (JsonValue{{"ok", true},
                                {"playing", false},
                                {"paused", false},
                                {"mute", false},
                                {"loop", true},
                                {"clip", "Horn"}}));
    // Started on the component itself, since the audio command only reads. One frame is run before
    // asking again.
    engine.ActiveScene()->FindPath("/Speaker")->GetComponent<AudioSource>()->Play();
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_EQ(Ok({{"cmd", "audio"}, {"path", "/Speaker"}})["playing"], true);
}

// Click is complete in itself: it runs the frame it needs and answers once the press, the release
// and the button's event have all happened. The pointer command, by contrast, leaves the stepping
// to the caller.
TEST_F(ProtocolTest, ClickPressesAndReleasesAcrossOneFrame) {
    auto* log = engine.ActiveScene()->FindPath("/Canvas/Button")->GetComponent<PressLog>();
    JsonValue a = Ok({{"cmd", "click"}, {"path", "/Canvas/Button"}, {"id", "c1"}});
    EXPECT_EQ(a["target"], "/Canvas/Button");
    EXPECT_EQ(engine.GetTime().FrameCount(), 1);
    EXPECT_EQ(log->downs, 1);
    EXPECT_EQ(log->ups, 1);
    EXPECT_FALSE(engine.ActiveScene()->FindPath("/Canvas/Label")->ActiveSelf()) << "the button's event ran";
    // A hidden element cannot be clicked; nothing is queued for it.
    engine.ActiveScene()->FindPath("/Canvas/Button")->SetActive(false);
    // Refused before a frame is run, so the counter stays at the 1 left by the successful click.
    Error({{"cmd", "click"}, {"path", "/Canvas/Button"}});
    EXPECT_EQ(engine.GetTime().FrameCount(), 1);
}

TEST_F(ProtocolTest, PointerEventsWaitForTheNextFrame) {
    auto* log = engine.ActiveScene()->FindPath("/Canvas/Button")->GetComponent<PressLog>();
    // The point lies inside the button's rectangle, which spans x 100 to 300 and y 100 to 150. The
    // target is worked out when the request is made, although the event itself is delivered later.
    JsonValue down = Ok({{"cmd", "pointer"}, {"phase", "down"}, {"x", 150}, {"y", 120}});
    EXPECT_EQ(down["target"], "/Canvas/Button");
    EXPECT_EQ(log->downs, 0) << "delivered on the next frame";
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_EQ(log->downs, 1);
    EXPECT_EQ(Ok({{"cmd", "pointer"}, {"phase", "up"}, {"x", 150}, {"y", 120}})["target"], "/Canvas/Button");
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_EQ(log->ups, 1);
    // The point (5, 5) is outside the button, so there is no target. That is still an accepted
    // request, with null for the target, and it uses a pointer number of its own.
    EXPECT_TRUE(
        Ok({{"cmd", "pointer"}, {"phase", "down"}, {"x", 5}, {"y", 5}, {"pointer", 2}})["target"].is_null());
}

// Key requests are queued like pointer events, so each needs a step before the input system shows
// it. "press" lets go by itself after a frame, while "down" holds until a matching "up".
TEST_F(ProtocolTest, KeysPressHoldAndRelease) {
    InputSystem& input = engine.GetSystem<InputSystem>();
    Ok({{"cmd", "key"}, {"key", "escape"}, {"phase", "press"}});
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_FALSE(input.GetKey(Key::Escape)) << "a press is down for one frame";
    Ok({{"cmd", "key"}, {"key", "left_shift"}, {"phase", "down"}});
    // Three frames rather than one, to tell a held key from a press, which would be up again by
    // the second frame.
    Ok({{"cmd", "step"}, {"frames", 3}});
    EXPECT_TRUE(input.GetKey(Key::LeftShift));
    Ok({{"cmd", "key"}, {"key", "left_shift"}, {"phase", "up"}});
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_FALSE(input.GetKey(Key::LeftShift));
    Ok({{"cmd", "key"}, {"key", "w"}});  // press is the default phase
    Ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_TRUE(input.GetKeyDown(Key::W));
}

TEST_F(ProtocolTest, TeleportPlacesAnObject) {
    // The position is in world space. The parent stands at (1, 2, 3), so an x of 10 taken as local
    // would have ended up at 11.
    Ok({{"cmd", "teleport"}, {"path", "/Root/Child"}, {"position", {10, 0, -4}}, {"euler", {0, 90, 0}}});
    SceneObject* child = engine.ActiveScene()->FindPath("/Root/Child");
    EXPECT_NEAR(child->Position().x, 10.0f, 1e-5);
    EXPECT_NEAR(child->Position().z, -4.0f, 1e-5);
    EXPECT_NEAR(child->EulerAngles().y, 90.0f, 1e-3);
    Ok({{"cmd", "teleport"}, {"path", "/Root/Child"}, {"position", {0, 1, 0}}});
    EXPECT_NEAR(child->EulerAngles().y, 90.0f, 1e-3) << "the rotation stays without euler";
}

// Moving an object with a rigid body has to move the body as well; otherwise the simulation would
// carry it on from its old place in the frames that follow.
TEST_F(ProtocolTest, ARigidBodyKeepsItsTeleportedPlaceAndStops) {
    const JsonValue velocity = {
        {"cmd", "get"}, {"path", "/Crate"}, {"component", "Rigidbody"}, {"field", "velocity"}};
    Ok({{"cmd", "velocity"}, {"path", "/Crate"}, {"value", {3, 0, 0}}});
    EXPECT_EQ(Ok(velocity)["value"], JsonValue::array({3.0, 0.0, 0.0}));
    Ok({{"cmd", "step"}, {"frames", 30}});
    SceneObject* crate = engine.ActiveScene()->FindPath("/Crate");
    // 30 frames of 1/60 s are 0.5 s, and at 3 units per second that is 1.5 units from a start at x
    // = 20. The wide tolerance leaves room for how the physics divides up the time.
    EXPECT_NEAR(crate->Position().x, 21.5f, 0.1f) << "the body moved at its velocity";

    Ok({{"cmd", "teleport"}, {"path", "/Crate"}, {"position", {-30, 4, 2}}, {"euler", {0, 45, 0}}});
    EXPECT_EQ(Ok(velocity)["value"], JsonValue::array({0.0, 0.0, 0.0}));
    // These frames give the simulation the chance to write a stale pose or leftover motion back
    // onto the object; the place and the angle must survive them.
    Ok({{"cmd", "step"}, {"frames", 10}});
    EXPECT_NEAR(crate->Position().x, -30.0f, 1e-3);
    EXPECT_NEAR(crate->Position().y, 4.0f, 1e-3);
    EXPECT_NEAR(crate->Position().z, 2.0f, 1e-3);
    EXPECT_NEAR(crate->EulerAngles().y, 45.0f, 1e-2);
    // The body's own pose reads as its place and its rotation, [x, y, z, w].
    const auto field = [&](const char* name) {
        return Ok({{"cmd", "get"}, {"path", "/Crate"}, {"component", "Rigidbody"}, {"field", name}})["value"];
    };
    const JsonValue at = field("position");
    // Fatal, because the elements are read by index right after; the same goes for the four parts
    // of the rotation below.
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0].get<float>(), -30.0f, 1e-3);
    EXPECT_NEAR(at[1].get<float>(), 4.0f, 1e-3);
    const JsonValue q = field("rotation");
    ASSERT_EQ(q.size(), 4u);
    // A quaternion holds the sine and cosine of half the angle, so 45 degrees about y gives about
    // (0, 0.383, 0, 0.924). The signs are dropped in the comparison because a quaternion and its
    // negative are the same rotation.
    const float half = glm::radians(22.5f);
    EXPECT_NEAR(std::fabs(q[1].get<float>()), std::sin(half), 1e-3);
    EXPECT_NEAR(std::fabs(q[3].get<float>()), std::cos(half), 1e-3);
    EXPECT_NEAR(q[0].get<float>(), 0.0f, 1e-3);
}

TEST_F(ProtocolTest, DriveSetsTheInputOfTheBusBeingDriven) {
    VehicleController* bus = engine.ActiveScene()->FindPath("/Bus")->GetComponent<VehicleController>();
    // Drive has no path: it acts on whichever bus is being driven. If that were not this one, none
    // of the checks below would mean anything, so the test stops here.
    ASSERT_EQ(VehicleController::Driven(), bus);
    Ok({{"cmd", "drive"}, {"throttle", 1}, {"brake", 0}, {"steer", -0.5}, {"handbrake", 0}});
    EXPECT_EQ(bus->ExternalInput().throttle, 1.0f);
    EXPECT_EQ(bus->ExternalInput().steer, -0.5f);
    EXPECT_FALSE(bus->ExternalInput().handbrake);
    // The input is sent once and 180 frames follow. The bus gains speed only if the throttle stays
    // set without being sent again.
    Ok({{"cmd", "run"}, {"seconds", 3}});
    EXPECT_GT(bus->Speed(), 1.0f) << "the input is kept across frames";
    // What is not given is kept; the handbrake takes a boolean or 0..1.
    Ok({{"cmd", "drive"}, {"steer", 0.25}, {"handbrake", true}});
    EXPECT_EQ(bus->ExternalInput().throttle, 1.0f);
    EXPECT_EQ(bus->ExternalInput().steer, 0.25f);
    EXPECT_TRUE(bus->ExternalInput().handbrake);
    // Each request has one value out of range or of the wrong type. Steer runs to both sides, so
    // -0.5 was accepted above, but -2 is too far.
    for (const JsonValue& bad :
         {JsonValue{{"cmd", "drive"}, {"throttle", 1.5}}, JsonValue{{"cmd", "drive"}, {"steer", -2}},
          JsonValue{{"cmd", "drive"}, {"brake", "full"}}, JsonValue{{"cmd", "drive"}, {"handbrake", 2}}})
        Error(bad);
    EXPECT_EQ(bus->ExternalInput().steer, 0.25f) << "a bad drive changes nothing";

    // The driver gets out: no bus is being driven.
    Ok({{"cmd", "set"},
        {"path", "/Bus"},
        {"component", "VehicleController"},
        {"field", "canControl"},
        {"value", false}});
    EXPECT_NE(Error({{"cmd", "drive"}, {"throttle", 1}}).find("No bus is being driven"), std::string::npos);
}

// The one command does three things: without the member it reads, with three numbers it sets, and
// with null it removes the sensor. Leaving the member out and sending null are therefore not the
// same.
TEST_F(ProtocolTest, SensorSetsTheAccelerometerReadingUntilItIsTakenAway) {
    const InputSystem& input = engine.GetSystem<InputSystem>();
    JsonValue a = Ok({{"cmd", "sensor"}});
    EXPECT_EQ(a["present"], false) << "a run without a device has no sensor";
    EXPECT_TRUE(a["accelerometer"].is_null());
    // These values are exact in binary, so they survive the trip through float and can be compared
    // with equality.
    a = Ok({{"cmd", "sensor"}, {"accelerometer", {9.5, -2.5, 0.5}}});
    EXPECT_EQ(a["present"], true);
    EXPECT_EQ(a["accelerometer"], (JsonValue{9.5, -2.5, 0.5}));
    EXPECT_TRUE(input.HasAccelerometer()) << "read at once, not on the next frame";
    EXPECT_EQ(input.Accelerometer(), (Vec3{9.5f, -2.5f, 0.5f}));
    // Too few numbers, text in place of a list, and a number out of range; none of them may
    // replace the reading set above.
    for (const JsonValue& bad : {JsonValue{{"cmd", "sensor"}, {"accelerometer", {1, 2}}},
                                 JsonValue{{"cmd", "sensor"}, {"accelerometer", "level"}},
                                 JsonValue{{"cmd", "sensor"}, {"accelerometer", {1, 2, 5000}}}})
        Error(bad);
    EXPECT_EQ(input.Accelerometer(), (Vec3{9.5f, -2.5f, 0.5f})) << "a bad reading changes nothing";
    a = Ok({{"cmd", "sensor"}, {"accelerometer", nullptr}});
    EXPECT_EQ(a["present"], false);
    EXPECT_FALSE(input.HasAccelerometer());
}

TEST_F(ProtocolTest, StoreCommandsReadAndWriteAsTheGameDoes) {
    // A key that was never written is not an error: "present" is false and both the type and the
    // value are null.
    EXPECT_EQ(Ok({{"cmd", "store_get"}, {"key", "TotalCash"}}),
              (JsonValue{{"ok", true}, {"present", false}, {"type", nullptr}, {"value", nullptr}}));
    Ok({{"cmd", "store_set"}, {"key", "TotalCash"}, {"type", "int"}, {"value", 2500}});
    Ok({{"cmd", "store_set"}, {"key", "Volume"}, {"type", "float"}, {"value", 0.25}});
    Ok({{"cmd", "store_set"}, {"key", "UserName"}, {"type", "string"}, {"value", "Ana"}});
    EXPECT_EQ(engine.Store().GetInt("TotalCash"), 2500);
    EXPECT_EQ(engine.Store().GetFloat("Volume"), 0.25f);
    EXPECT_EQ(engine.Store().GetString("UserName"), "Ana");
    EXPECT_EQ(Ok({{"cmd", "store_get"}, {"key", "TotalCash"}}),
              (JsonValue{{"ok", true}, {"present", true}, {"type", "int"}, {"value", 2500}}));
    // Writing another type replaces the value and its type, as the store does.
    Ok({{"cmd", "store_set"}, {"key", "TotalCash"}, {"type", "string"}, {"value", "lots"}});
    EXPECT_EQ(Ok({{"cmd", "store_get"}, {"key", "TotalCash"}})["type"], "string");
    // The lowest 32-bit int must be accepted, being the edge of the range. The literal is a long
    // long because 2147483648, before the minus is applied, does not fit an int.
    Ok({{"cmd", "store_set"}, {"key", "Edge"}, {"type", "int"}, {"value", -2147483648LL}});
    EXPECT_EQ(engine.Store().GetInt("Edge"), INT32_MIN);

    // TotalCash appears once, with the type and value written last; nothing of the earlier 2500
    // remains.
    JsonValue dump = Ok({{"cmd", "store_dump"}});
    EXPECT_EQ(dump["values"], (JsonValue{{"Edge", {{"type", "int"}, {"value", -2147483648LL}}},
                                         {"TotalCash", {{"type", "string"}, {"value", "lots"}}},
                                         {"UserName", {{"type", "string"}, {"value", "Ana"}}},
                                         {"Volume", {{"type", "float"}, {"value", 0.25}}}}));
}

TEST_F(ProtocolTest, LogReadsTheEngineLogFromALine) {
    // The log may already hold lines from before, so the test reads from the index the next line
    // will get rather than from 0.
    const int64_t start = Log::NextIndex();
    Log::Info("After Total Pessengers : 4");
    Log::Warning("Insid");
    JsonValue a = Ok({{"cmd", "log"}, {"since", start}});
    EXPECT_EQ(a["lines"], JsonValue::array({"After Total Pessengers : 4", "Insid"}));
    // "since" includes the line at that index and "next" is one past the last line given. Passing
    // "next" back as "since" thus reads on without repeating or skipping a line, as the second
    // request shows.
    EXPECT_EQ(a["next"], start + 2);
    JsonValue again = Ok({{"cmd", "log"}, {"since", a["next"]}});
    EXPECT_EQ(again["lines"], JsonValue::array());
    EXPECT_EQ(again["next"], a["next"]);
}

TEST_F(ProtocolTest, ClockMovesTheWallClockNotGameTime) {
    EXPECT_EQ(Ok({{"cmd", "clock"}, {"set", "2026-12-24T10:00:00"}})["now"], "2026-12-24T10:00:00");
    // A day and 61 seconds: 10:00:00 on the 24th becomes 10:01:01 on the 25th. With neither "set"
    // nor "advance" the command just reads the clock.
    EXPECT_EQ(Ok({{"cmd", "clock"}, {"advance", 86400 + 61}})["now"], "2026-12-25T10:01:01");
    EXPECT_EQ(Ok({{"cmd", "clock"}})["now"], "2026-12-25T10:01:01");
    Error({{"cmd", "clock"}, {"set", "tomorrow"}});
    EXPECT_EQ(Ok({{"cmd", "clock"}})["now"], "2026-12-25T10:01:01") << "a bad set leaves the clock";
    EXPECT_EQ(engine.GetTime().FrameCount(), 0);
    EXPECT_EQ(engine.GetTime().GameTime(), 0.0);
}

TEST_F(ProtocolTest, ScreenshotUsesTheRendererWhenThereIsOne) {
    std::string written;
    ProtocolOptions options;
    // Stands in for a renderer: it notes the file name and returns true for success. It holds the
    // string by reference, so the string must live as long as the handler using it.
    options.screenshot = [&](const std::string& file, std::string&) {
        written = file;
        return true;
    };
    Protocol windowed(engine, options);
    EXPECT_EQ(JsonValue::parse(windowed.HandleLine(R"({"cmd":"screenshot","file":"shot.png"})"))["ok"], true);
    EXPECT_EQ(written, "shot.png");
    // The fixture's own handler has no such callback and refuses the same request, although both
    // work on the same engine.
    EXPECT_NE(Error({{"cmd", "screenshot"}, {"file", "shot.png"}}).find("headless"), std::string::npos);
}

TEST_F(ProtocolTest, QuitAnswersThenEnds) {
    EXPECT_FALSE(protocol.QuitRequested());
    // Quit only raises a flag that the caller reads after sending the answer, so the driver still
    // gets its reply, id included.
    EXPECT_EQ(Ok({{"cmd", "quit"}, {"id", 9}}), (JsonValue{{"ok", true}, {"id", 9}}));
    EXPECT_TRUE(protocol.QuitRequested());
}

TEST_F(ProtocolTest, TheGameAskingToQuitStopsTheFrames) {
    struct Quitter : Component {
        int frames = 0;
        void Update() override {
            // Asks to quit from inside the third update. That frame is still finished and counted,
            // and the other 97 of the 100 are not run.
            if (++frames == 3) GetEngine().Quit();
        }
    };
    engine.ActiveScene()->CreateObject("Q")->AddComponent<Quitter>();
    JsonValue a = Ok({{"cmd", "step"}, {"frames", 100}});
    EXPECT_EQ(a["frame"], 3);
    // The game's own request shows up in the same flag as the quit command, so the caller has one
    // thing to check for both.
    EXPECT_TRUE(protocol.QuitRequested());
}

TEST_F(ProtocolTest, ObserverSeesOnlyAnsweredRequestsWithTheirFrame) {
    std::vector<std::pair<int64_t, std::string>> seen;
    // The callback holds the local list by reference, so requests must not be handled after this
    // test body ends.
    protocol.SetObserver([&](int64_t frame, const JsonValue& request, const JsonValue& answer) {
        EXPECT_EQ(answer["ok"], true);
        seen.emplace_back(frame, request["cmd"].get<std::string>());
    });
    AskLine(R"({"cmd":"step","frames":5})");
    AskLine(R"({"cmd":"fly"})");
    AskLine(R"({"cmd":"step","frames":"x"})");
    AskLine(R"({"cmd":"state"})");
    ASSERT_EQ(seen.size(), 2u);
    // The frame passed is the one at which the request began: the step was received at 0 and the
    // state at 5, after those five frames. Sending the requests again at the same frames would
    // repeat the run.
    EXPECT_EQ(seen[0], std::make_pair(int64_t{0}, std::string("step")));
    EXPECT_EQ(seen[1], std::make_pair(int64_t{5}, std::string("state")));
}

// Needs no fixture, as the list is available without an engine. The comparison covers order as
// well as names, so a new command must be put at the same position in both lists.
TEST(ProtocolCommands, EveryCommandOfTheProtocolIsHandled) {
    const std::vector<std::string> expected = {
        "state",      "step",  "run",      "load",       "find",   "find_all",  "get",
        "set",        "call",  "text",     "anim",       "audio",  "click",     "pointer",
        "key",        "drive", "teleport", "velocity",   "sensor", "store_get", "store_set",
        "store_dump", "log",   "clock",    "screenshot", "quit"};
    EXPECT_EQ(Protocol::Commands(), expected);
}
