/*
 * Decides whether the running case has the process to itself, and if not, starts the same program
 * again with a filter that names just this case. Its output and exit status come back through a
 * pipe and waitpid and become an expectation here. In the new process no other case has run, so
 * the answer there is true and no third process starts.
 */
#include "tests/support/alone_in_this_process.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A case that has not begun has a start time of 0. The current one has begun already and is left
// out by its address.
bool another_case_ran(const testing::UnitTest& unit, const testing::TestInfo& current) {
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite)
        for (int test = 0; test < unit.GetTestSuite(suite)->total_test_count(); ++test)
            if (const testing::TestInfo* info = unit.GetTestSuite(suite)->GetTestInfo(test);
                info != &current && info->result()->start_timestamp() != 0)
                return true;
    return false;
}

// The case's output and whether it exited with 0. The new process writes no report of its own over this one's.
std::pair<std::string, bool> run_alone(const std::string& name) {
    std::string filter = "--gtest_filter=" + name;
    char program[] = "/proc/self/exe";
    char* const arguments[] = {program, filter.data(), nullptr};
    std::vector<char*> environment;
    // The comparison covers all 13 characters, the equals sign included, so a variable whose name
    // is merely longer stays.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "GTEST_OUTPUT=", 13) != 0)
            environment.push_back(*variable);
    environment.push_back(nullptr);

    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {"no pipe to the new process", false};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a writing end, read would never report the end of the output.
    close(pipe_ends[1]);
    std::string output;
    char buffer[4096];
    // The output is read to its end before the wait: a child that filled the pipe would otherwise
    // block, and both would wait for ever.
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    close(pipe_ends[0]);
    // posix_spawn returns its error number, and without a child there is nothing to wait for.
    if (spawned != 0)
        return {"no new process: " + std::string(std::strerror(spawned)), false};
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal did not exit, so it counts as failed.
    return {output, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

} // namespace

bool alone_in_this_process() {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    // Null outside a running case, so call this only from within one.
    const testing::TestInfo& current = *unit.current_test_info();
    if (!another_case_ran(unit, current))
        return true;
    const std::string name = std::string(current.test_suite_name()) + "." + current.name();
    const auto [output, exited_well] = run_alone(name);
    // A filter that found no case would pass too.
    EXPECT_TRUE(exited_well && output.find("[  PASSED  ] 1 test.") != std::string::npos)
        << name << ", run alone in a process of its own, told:\n"
        << output;
    return false;
}
