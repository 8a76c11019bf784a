// The real korvix-engine program, run as a child process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/formats/tests/scratch_folder.h"
#include "engine/main/tests/fake_engine.h"

// POSIX has the program declare this itself; run_program reads it to pass the inherited
// environment on to the child.
extern char** environ;

namespace korvix_engine::main {
namespace {

namespace fs = std::filesystem;

struct Finished {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program with `args`, its standard output and error going to files,
// and with `extra_environment` ("NAME=value") added to this process's.
Finished run_program(const std::vector<std::string>& args, const std::vector<std::string>& extra_environment = {}) {
    // Files take the output instead of pipes because the parent reads nothing until the child has
    // ended. A child that filled a pipe would block while the parent waited for it.
    formats::testing::ScratchFolder folder;
    const std::string out_path = (folder / "out").string();
    const std::string err_path = (folder / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input keeps the child from waiting on the terminal or on the test runner's
    // input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // All the strings are in place before any pointer is taken. Growing the vector afterwards
    // could move them and leave argv pointing at freed memory. The null at the end is required by
    // posix_spawn.
    std::vector<std::string> argv_text = {KORVIX_ENGINE_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The extra entries go in front of the inherited ones, so a lookup that scans from the start
    // finds them first when a name appears twice. The inherited pointers are passed on as they
    // are, without copying.
    std::vector<std::string> env_text = extra_environment;
    std::vector<char*> env;
    for (std::string& entry : env_text) env.push_back(entry.data());
    for (char** entry = environ; *entry != nullptr; ++entry) env.push_back(*entry);
    env.push_back(nullptr);

    // The status stays -1 when the spawn fails or a signal ends the child, so a crash cannot pass
    // for one of the expected exit statuses.
    Finished finished;
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
        int wait_status = 0;
        ::waitpid(child, &wait_status, 0);
        if (WIFEXITED(wait_status)) finished.status = WEXITSTATUS(wait_status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after waitpid, when the child can write no more.
    finished.out = formats::testing::file_text(out_path);
    finished.err = formats::testing::file_text(err_path);
    return finished;
}

TEST(Program, ExitStatusesOfTheCommandLine) {
    // A command line that cannot be used ends with status 2 and a lower-case "error: " line. A
    // command that is understood but refused, such as "launch" below, ends with status 1 and the
    // "Error: " debug form.
    Finished none = run_program({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    // Finding the text at position 0, with the search limited to that position, is a test for a
    // prefix.
    EXPECT_EQ(none.err.rfind("error: ", 0), 0u) << none.err;

    Finished incomplete = run_program({"run", "--socket", "/tmp/never-made.sock"});
    EXPECT_EQ(incomplete.status, 2);

    Finished version = run_program({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "0.1.0\n");

    Finished refused = run_program({"launch"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "Error: InvalidInput(\"Korvix supports only run, request and validate-config; upstream service "
              "commands are disabled\")\n");
}

TEST(Program, ValidateConfigKeepsStandardOutputForTheVerdict) {
    // Even with every log line let through, standard output holds only the verdict.
    Finished sample = run_program({"validate-config", "--config", KORVIX_SAMPLE_CONFIG}, {"SPDLOG_LEVEL=trace"});
    EXPECT_EQ(sample.status, 0) << sample.err;
    EXPECT_EQ(sample.out.rfind("{\"config\":{", 0), 0u);
    // The first line feed is also the last character, so the output is exactly one line.
    EXPECT_EQ(sample.out.find('\n'), sample.out.size() - 1);
    EXPECT_TRUE(sample.out.ends_with(",\"ok\":true}\n"));

    // The same message goes to both streams: inside a JSON object on standard output, and after a
    // fixed prefix on standard error.
    Finished missing = run_program({"validate-config", "--config", "/nonexistent/engine-config.json"});
    EXPECT_EQ(missing.status, 1);
    const std::string message =
        "configuration: cannot read /nonexistent/engine-config.json (No such file or directory (os error 2))";
    EXPECT_EQ(missing.out, "{\"error\":\"" + message + "\",\"ok\":false}\n");
    EXPECT_EQ(missing.err, "invalid configuration: " + message + "\n");
}

TEST(Program, RequestPrintsTheReplyAndExitsByOk) {
    const std::string ok_reply = "{\"version\":1,\"id\":\"{id}\",\"ok\":true,\"state\":{\"revision\":3}}";
    // The engine listens as soon as it is constructed, so the child can connect at once without
    // any waiting or retrying here.
    testing::FakeEngine ok_engine(ok_reply + "\n");
    Finished ok = run_program({"request", "--socket", ok_engine.socket_path(), "--action", "status"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Asked for after the child has ended. request_line joins the serving thread, so the text is
    // complete and no longer changing.
    const std::string request = ok_engine.request_line();
    // The id is chosen inside the child, so the expected output is built from the request that was
    // really received.
    EXPECT_EQ(ok.out, testing::FakeEngine::with_request_id(ok_reply, request) + "\n");
    // No --args was given, so the arguments must arrive as an empty object. The last brace closes
    // the envelope, which pins these as its final two fields.
    EXPECT_NE(request.find("\"action\":\"status\",\"args\":{}}"), std::string::npos);

    const std::string refusal =
        "{\"version\":1,\"id\":\"{id}\",\"ok\":false,\"error\":\"Window management is paused\"}";
    testing::FakeEngine refusing_engine(refusal + "\n");
    // A refusal is still a reply to this request: it is printed in full on standard output, and
    // its error text then goes to standard error with status 1.
    Finished refused = run_program({"request", "--socket", refusing_engine.socket_path(), "--action", "stack"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, testing::FakeEngine::with_request_id(refusal, refusing_engine.request_line()) + "\n");
    EXPECT_EQ(refused.err, "Error: InvalidInput(\"Window management is paused\")\n");

    // A reply made for some other request is not printed as if it were this one's.
    testing::FakeEngine forging_engine("{\"version\":1,\"id\":\"1\",\"ok\":true,\"state\":{\"paused\":false}}\n");
    // The client uses its process id as the request id, and a child started here cannot have
    // process id 1, so the fixed id in the reply cannot match.
    Finished forged = run_program({"request", "--socket", forging_engine.socket_path(), "--action", "status"});
    EXPECT_EQ(forged.status, 1);
    EXPECT_EQ(forged.out, "");
    EXPECT_EQ(forged.err, "Error: IO(\"Refusing a reply whose id is not this request's\")\n");

    // The socket does not exist either, so getting the envelope error instead of a connection
    // error shows that the arguments are checked first.
    Finished before_connecting = run_program({"request", "--socket", "/nonexistent.sock", "--action", "status",
                                              "--args", "[]"});
    EXPECT_EQ(before_connecting.status, 1);
    EXPECT_EQ(before_connecting.err, "Error: InvalidInput(\"Invalid request envelope\")\n");
}

}  // namespace
}  // namespace korvix_engine::main
