// record_e2e_test.cpp -- VUR_RECORD: a run in the GTK window driven by real X
// input (keys, typed text, a drag) is written as a script, and that script
// played headless gives the same codes in the same order; a file that is there
// already, or cannot be made, is refused at the start.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "support/scratch_folder.h"

namespace {

std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// keyprint's lines from its first code until Escape (27) comes.
std::vector<std::string> lines_until_escape(e2e::Program &p) {
    std::vector<std::string> lines;
    std::string line;
    while (e2e::read_line(p, line, 10000)) {
        if (e2e::code_of(line) < 0) continue;
        lines.push_back(line);
        if (e2e::code_of(line) == 27) break;
    }
    return lines;
}

class Record : public EndToEnd {};

TEST_F(Record, ARecordedRunPlaysBackHeadlessToTheSameCodes) {
    std::string dir = e2e::scratch_directory();
    std::string file = dir + "/run.script";
    ASSERT_NO_FATAL_FAILURE(start_keyprint({"return"}, {"VUR_RECORD=" + file}));
    e2e::keys("Prior shift+Left ctrl+c Return");
    e2e::type_text(" a b;c ");
    // A drag in the region with press, move and release codes (300, 60, 80 x 40).
    e2e::pointer_move(window, 310, menu_height + 70);
    e2e::pointer_button(true);
    e2e::pointer_moves(window, {{312, menu_height + 71}, {315, menu_height + 72}, {320, menu_height + 75}});
    e2e::pointer_button(false);
    e2e::pointer_move(window, 500, menu_height + 200); // no button: nothing to record
    e2e::keys("Escape");
    std::vector<std::string> live = lines_until_escape(program);
    EXPECT_EQ(e2e::wait_exit(program, 10000), 0);
    ASSERT_GE(live.size(), 14u) << "4 keys, 7 characters, a press, moves, a release and Escape";

    std::string script = slurp(file);
    EXPECT_EQ(script.find("move 500"), std::string::npos) << script;
    e2e::Program replay =
        e2e::start({e2e::keyprint_path(), "return"}, {"VUR_BACKEND=headless", "VUR_SCRIPT=" + script});
    ASSERT_GT(replay.pid, 0);
    std::vector<std::string> played = lines_until_escape(replay);
    EXPECT_EQ(e2e::wait_exit(replay, 10000), 0);
    EXPECT_EQ(played, live) << "the recording:\n" << script;
    test_support::remove_folder(dir);
}

TEST_F(Record, AFileThatIsThereOrCannotBeMadeIsRefusedAtTheStart) {
    std::string dir = e2e::scratch_directory();
    e2e::shell("printf 'key a\\n' > '" + dir + "/kept.script'");
    struct refusal {
        std::string file;
        const char *said;
    };
    const refusal cases[] = {
        {dir + "/kept.script", "VUR_RECORD_REPLACE=1 replaces it"},
        {dir + "/no/such/folder.script", "No such file or directory"},
    };
    for (const auto &c : cases) {
        int status = -1;
        // A script beside it is ignored, and said to be, now that GTK has started.
        // GTK on the desktop the tests run on: on the other one it would find no
        // display and the program would run headless, where nothing is recorded.
        const std::string gdk = e2e::on_wayland() ? "wayland" : "x11";
        std::string said = e2e::shell("VUR_BACKEND=gtk GDK_BACKEND=" + gdk + " VUR_SCRIPT='key a' VUR_RECORD='" +
                                          c.file + "' timeout 20 " + e2e::keyprint_path() + " 2>&1",
                                      &status);
        EXPECT_EQ(status, 2) << said;
        EXPECT_NE(said.find("vur: VUR_RECORD: cannot write " + c.file), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("vur: VUR_SCRIPT: ignored"), std::string::npos) << said;
        EXPECT_EQ(said.find("ime "), std::string::npos) << "main must not have run: " << said;
    }
    EXPECT_EQ(slurp(dir + "/kept.script"), "key a\n");
    test_support::remove_folder(dir);
}

} // namespace
