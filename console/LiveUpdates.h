#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/DatabaseEvents.h"

// What the database says changed, as the console hears it on the channel kravo_console.
struct ConsoleEvent {
    enum class Kind { LogEntry, JobRun, JobState };
    Kind kind;
    long long resource = 0;  // LogEntry: the entry's resource
    long long entry = 0;     // LogEntry: the entry's id
    long long job = 0;       // JobRun, JobState
    std::string state;       // JobRun: S, F, T or B; JobState: broken, Y or N

    // Nothing for a payload that is none of the database's.
    static std::optional<ConsoleEvent> parse(std::string_view payload);
};

// The console's live updates, on the module's connection "Data_Base": the database's events gathered
// and handed to the windows that follow them once per turn of the event loop, so that a burst of runs
// refreshes a list once. Shared by the windows open at a time (acquire), gone with the last of them.
// Where no notification can arrive (a server that cannot listen), available() is false, no handler is
// called, and the windows work as they would without it: F5 refreshes them.
class LiveUpdates {
  public:
    static std::shared_ptr<LiveUpdates> acquire();

    explicit LiveUpdates(platform::db::Database& database);
    LiveUpdates(const LiveUpdates&) = delete;
    LiveUpdates& operator=(const LiveUpdates&) = delete;

    bool available() const { return subscription_->listening(); }

    using Handler = std::function<void(const std::vector<ConsoleEvent>&)>;
    class Follower {
      public:
        ~Follower();
        Follower(const Follower&) = delete;
        Follower& operator=(const Follower&) = delete;

      private:
        friend class LiveUpdates;
        Follower(LiveUpdates& updates, int id) : updates_(updates), id_(id) {}
        LiveUpdates& updates_;
        int id_;
    };
    // Calls the handler with each turn's events until the follower goes.
    std::unique_ptr<Follower> follow(Handler handler);

  private:
    void arrived(const std::string& payload);
    void handOver();

    platform::ui::DatabaseEvents events_;
    std::unique_ptr<platform::ui::DatabaseEvents::Subscription> subscription_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 0;
    std::vector<ConsoleEvent> gathered_;
};

// Reads a list's query again with the user's current row kept (found again by its key field), unless
// the user is editing a row or has changes not yet saved: then it reads nothing and returns false.
bool refreshKeepingCurrentRow(platform::db::Query& list, const std::string& keyField);
// Whether a row of the list shows one of the events' jobs (in jobField).
bool listShowsJobOf(const platform::db::Query& list, const std::string& jobField,
                    const std::vector<ConsoleEvent>& events);
