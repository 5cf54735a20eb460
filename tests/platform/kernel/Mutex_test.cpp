// The named mutex and the single-instance channel, within one process and across real processes.
// The other processes are this test program started again with QV_KERNEL_CHILD set (see ChildMain).
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testing_kernel.h"
#include "win32_kernel.h"

extern char** environ;

namespace {

// The child's part: "own NAME" creates the mutex, answers requests, prints its last error and then waits
// for its standard input to close; "probe NAME" creates the mutex, prints its last error, asks the owner
// and prints the answer.
[[noreturn]] void ChildMain(const std::string& role, const std::string& name)
{
    if (role == "own")
        platform::SetInstanceRequestHandler(
            [](const std::string& r) { return "child " + std::to_string(getpid()) + ": " + r; });
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    std::printf("%lu\n", static_cast<unsigned long>(mutex ? GetLastError() : 0xFFFFFFFFul));
    std::fflush(stdout);
    if (role == "own") {
        char c;
        while (read(0, &c, 1) > 0) {
        }
    } else {
        auto answer = platform::SendInstanceRequest(name.c_str(), "restore", 5000);
        std::printf("%s\n", answer ? answer->c_str() : "(none)");
        std::fflush(stdout);
    }
    _exit(0);
}

const bool gChildStarted = [] {
    const char* role = std::getenv("QV_KERNEL_CHILD");
    const char* name = std::getenv("QV_KERNEL_MUTEX");
    if (role && name) ChildMain(role, name);
    return false;
}();

class Child {
  public:
    Child(const std::string& role, const std::string& name)
    {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> env = {"QV_KERNEL_CHILD=" + role, "QV_KERNEL_MUTEX=" + name};
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(nullptr);
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, nullptr};
        EXPECT_EQ(posix_spawn(&mPid, exe, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        mIn = in[1];
        mOut = fdopen(out[0], "r");
    }
    ~Child()
    {
        if (mIn >= 0) close(mIn);
        if (mPid > 0) Wait();
        if (mOut) fclose(mOut);
    }
    std::string ReadLine()
    {
        char line[256] = "";
        if (!fgets(line, sizeof line, mOut)) return "(eof)";
        line[strcspn(line, "\n")] = 0;
        return line;
    }
    void Kill() { kill(mPid, SIGKILL); }
    int Wait()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return status;
    }
    pid_t Pid() const { return mPid; }

  private:
    pid_t mPid = -1;
    int mIn = -1;
    FILE* mOut = nullptr;
};

std::string UniqueName(const char* what)
{
    static std::atomic<int> counter{0};
    return std::string("Quelvar test ") + what + " " + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
}

TEST(NamedMutex, ASecondCreationInThisProcessFindsTheNameUntilTheLastHandleCloses)
{
    const std::string name = UniqueName("local");
    HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // Another thread does not own it; the creating thread does, once.
    BOOL otherThread = TRUE;
    std::thread([&] { otherThread = ReleaseMutex(first); }).join();
    EXPECT_FALSE(otherThread);
    EXPECT_TRUE(ReleaseMutex(second)); // same object through either handle
    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS); // "second" still holds the name
    CloseHandle(second);
    CloseHandle(third);
    HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
    EXPECT_FALSE(ReleaseMutex(again));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(NamedMutex, AnotherProcessSeesTheNameUntilTheOwnerDies)
{
    const std::string name = UniqueName("shared");
    Child owner("own", name);
    ASSERT_EQ(owner.ReadLine(), "0");

    HANDLE seen = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(seen)); // initialOwner is ignored for an existing mutex
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "bring to front", 5000),
              "child " + std::to_string(owner.Pid()) + ": bring to front");
    CloseHandle(seen);

    // Killed without any clean-up: the system frees the name all the same.
    owner.Kill();
    owner.Wait();
    HANDLE mine = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "x", 200),
              std::nullopt); // no handler in this process

    // Now this process is the first instance and a second one asks it.
    platform::SetInstanceRequestHandler([](const std::string& r) { return "restored after " + r; });
    Child second("probe", name);
    EXPECT_EQ(second.ReadLine(), "183");
    EXPECT_EQ(second.ReadLine(), "restored after restore");
    second.Wait();
    platform::SetInstanceRequestHandler(nullptr);
    CloseHandle(mine);
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "x", 200), std::nullopt); // nobody holds the name
}

TEST(InstanceChannel, CarriesLargeMessagesAndSurvivesFailingHandlers)
{
    const std::string name = UniqueName("channel");
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    platform::SetInstanceRequestHandler([](const std::string& r) {
        if (r == "throw") throw std::runtime_error("handler failed");
        return std::string(r.rbegin(), r.rend());
    });
    std::string big(300000, 'a');
    big.back() = 'z';
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), big, 5000), std::string(big.rbegin(), big.rend()));
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "throw", 5000), std::nullopt);
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "", 5000), "");
    // A handler that takes too long leaves the requester without an answer, and the channel keeps working.
    platform::SetInstanceRequestHandler([](const std::string& r) {
        if (r == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return "ok " + r;
    });
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "slow", 100), std::nullopt);
    EXPECT_EQ(platform::SendInstanceRequest(name.c_str(), "fast", 5000), "ok fast");
    platform::SetInstanceRequestHandler(nullptr);
    CloseHandle(mutex);
}

} // namespace
