// The process's ends in a real GTK window: returning from main, Program > Exit,
// the window manager's close, SIGTERM and the application's exit(7).  Each goes
// through the C library's exit processing: the file the program wrote with
// fprintf and never closed is complete, its atexit handler and static destructor
// ran, and the status is main's, exit's or 0.
#include <csignal>
#include <ostream>
#include <string>

#include "e2e_fixture.h"
#include "support/scratch_folder.h"

namespace {

enum class how { key, exit_menu, close_button, sigterm };

struct end_case {
    const char *name;
    const char *mode;
    how action;
    int status;
};

void PrintTo(const end_case &c, std::ostream *out) { *out << c.name; }

class ProcessEnds : public EndToEnd, public ::testing::WithParamInterface<end_case> {
protected:
    test_support::scratch_folder scratch{"vur-e2e-process"};
};

TEST_P(ProcessEnds, RunExitProcessingWithTheirStatus) {
    const end_case &c = GetParam();
    ASSERT_TRUE(scratch.ok());
    std::string record = scratch / "record.txt";
    program = e2e::start({E2E_PROCESS_CHILD, record, c.mode});
    ASSERT_GT(program.pid, 0);
    std::string line;
    ASSERT_TRUE(e2e::read_line(program, line, 10000));
    ASSERT_EQ(line, "ready");
    window = e2e::find_main_window();
    ASSERT_FALSE(window.empty()) << "no window of class MainClass";
    ASSERT_GT(e2e::wait_client_area(window), 0);
    e2e::focus(window);
    switch (c.action) {
    case how::key: e2e::keys("a"); break;
    case how::exit_menu:
        e2e::keys("alt+p");
        e2e::keys("e");
        break;
    case how::close_button: e2e::close_window(window); break;
    case how::sigterm: kill(program.pid, SIGTERM); break;
    }
    EXPECT_EQ(e2e::wait_exit(program, 10000), c.status);
    EXPECT_EQ(test_support::file_contents(record), "main wrote\natexit ran\ndestructor ran\n");
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessEnds,
                         ::testing::Values(end_case{"MainReturns3", "return", how::key, 3},
                                           end_case{"ProgramExit", "wait", how::exit_menu, 0},
                                           end_case{"CloseButton", "wait", how::close_button, 0},
                                           end_case{"Sigterm", "wait", how::sigterm, 0},
                                           end_case{"ExitSeven", "exit", how::key, 7}),
                         [](const ::testing::TestParamInfo<end_case> &info) { return std::string(info.param.name); });

} // namespace
