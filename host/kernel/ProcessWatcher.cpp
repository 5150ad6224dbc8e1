// The thread that notices watched processes end, reaps the children and wakes their waits.
#include "host/kernel/ProcessWatcher.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {

namespace {

// Without process descriptors the watcher looks at its processes this often (milliseconds).
constexpr int kPollInterval = 10;

class Watcher {
public:
    Watcher() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 0; // process ids are never 0
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        pthread_t thread;
        // The thread starts last because Loop uses `epoll_` and `wake_` at once.
        pthread_create(&thread, nullptr, &Watcher::Run, this);
        pthread_detach(thread);
    }

    void Watch(const std::shared_ptr<Process>& process) {
        std::lock_guard guard(lock_);
        // A process that has already ended raises its event as soon as it is registered; Check
        // then waits for `lock_` and finds this entry.
        watched_[process->processId()] = process;
        if (process->pidfd() >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = process->processId();
            epoll_ctl(epoll_, EPOLL_CTL_ADD, process->pidfd(), &event);
        } else {
            // The thread may be asleep without a timeout, chosen before this entry existed; the
            // write makes it come round and ask AnyPolled again.
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one); // start polling
        }
    }

    std::shared_ptr<Process> Find(DWORD processId) {
        std::lock_guard guard(lock_);
        auto it = watched_.find(processId);
        return it != watched_.end() ? it->second : nullptr;
    }

private:
    static void* Run(void* self) {
        static_cast<Watcher*>(self)->Loop();
        return nullptr;
    }

    void Loop() {
        for (;;) {
            epoll_event events[16];
            const int count = epoll_wait(epoll_, events, 16, AnyPolled() ? kPollInterval : -1);
            for (int i = 0; i < count; ++i) {
                if (events[i].data.u64 == 0) {
                    uint64_t drained;
                    // Resets the counter to 0; left unread, it would make every later epoll_wait
                    // return at once.
                    [[maybe_unused]] ssize_t ignored = read(wake_, &drained, sizeof drained);
                    continue;
                }
                Check(static_cast<DWORD>(events[i].data.u64), true);
            }
            for (DWORD processId : Polled())
                Check(processId, false);
        }
    }

    bool AnyPolled() {
        std::lock_guard guard(lock_);
        for (auto& [id, process] : watched_)
            if (process->pidfd() < 0)
                return true;
        return false;
    }

    // Copies the ids so that Check, which takes `lock_` and erases from the map, runs with the
    // lock free and no iteration under way.
    std::vector<DWORD> Polled() {
        std::lock_guard guard(lock_);
        std::vector<DWORD> ids;
        for (auto& [id, process] : watched_)
            if (process->pidfd() < 0)
                ids.push_back(id);
        return ids;
    }

    // Looks whether the process has ended (`signalled`: its descriptor says so) and, if so, notes it.
    void Check(DWORD processId, bool signalled) {
        std::shared_ptr<Process> process;
        {
            std::lock_guard guard(lock_);
            auto it = watched_.find(processId);
            if (it == watched_.end())
                return;
            process = it->second;
        }
        bool bySignal = false;
        int status = 0;
        if (process->isChild()) {
            siginfo_t info{};
            // A readable descriptor means the child has ended, so waitid returns without blocking;
            // a polled child may still be running and needs WNOHANG.
            const int options = WEXITED | (signalled ? 0 : WNOHANG);
            const int result = process->pidfd() >= 0 ? waitid(P_PIDFD, process->pidfd(), &info, options)
                                                     : waitid(P_PID, processId, &info, options);
            // ECHILD means there is no status left to collect: the process counts as ended, and
            // the zeroed `info` gives exit code 0.
            if (result != 0 && errno != ECHILD)
                return;
            if (result == 0 && info.si_pid == 0)
                return; // still running
            bySignal = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
            status = info.si_status;
        } else if (!signalled && (kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH)) {
            // Success, or a refusal such as EPERM, shows that the process still exists; only ESRCH
            // counts as its end.
            return;
        }
        {
            std::lock_guard guard(lock_);
            // An ended process's descriptor stays readable, so it must leave epoll or the loop
            // would spin. The local reference keeps the Process alive past the erase.
            if (process->pidfd() >= 0)
                epoll_ctl(epoll_, EPOLL_CTL_DEL, process->pidfd(), nullptr);
            watched_.erase(processId);
        }
        // The end is noted and the waits are woken under one hold of the lock, so a woken wait
        // finds `exited_` already set.
        auto kernel = LockKernel();
        process->NoteEnd(bySignal, status);
        WakeWaiters();
    }

    std::mutex lock_;
    std::map<DWORD, std::shared_ptr<Process>> watched_; // under lock_
    int epoll_ = -1;
    int wake_ = -1;
};

Watcher& TheWatcher() {
    static auto* watcher = new Watcher; // never destroyed: its thread runs until the process ends
    return *watcher;
}

} // namespace

void ProcessWatcher::Watch(const std::shared_ptr<Process>& process) {
    TheWatcher().Watch(process);
}

std::shared_ptr<Process> ProcessWatcher::Find(DWORD processId) {
    return TheWatcher().Find(processId);
}

} // namespace host
