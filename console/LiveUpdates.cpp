/*
 * Turns the text payloads of database notifications into typed events and hands them in batches to
 * the windows that follow them. A payload goes from the subscription to arrived, which parses it
 * and puts it in gathered_; the first one gathered queues handOver, which passes the batch to the
 * handlers once control is back in the event loop. One instance is shared through acquire, and
 * destroying a follower takes its handler out. Two free functions help a list decide whether a
 * batch concerns it and read itself again without losing the user's row.
 */
#include "console/LiveUpdates.h"

#include <QMetaObject>
#include <algorithm>
#include <charconv>

namespace {

// The whole text must be a number: from_chars stops at the first character it cannot use, so "12x"
// leaves end short of the text's end and gives nothing, as do an empty text and a value too large
// for long long.
std::optional<long long> number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Cuts at each single space: two in a row give an empty word between them, while one at the very
// end adds none.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        parts.push_back(text.substr(0, space));
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return parts;
}

}  // namespace

// Exactly three words are needed: "log 12 345" is entry 345 of resource 12, "execucao 7 F" a run
// of job 7 with state F.
std::optional<ConsoleEvent> ConsoleEvent::parse(std::string_view payload) {
    const std::vector<std::string_view> parts = words(payload);
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<long long> first = number(parts[1]);
    if (!first)
        return std::nullopt;
    if (parts[0] == "log") {
        const std::optional<long long> entry = number(parts[2]);
        if (!entry)
            return std::nullopt;
        return ConsoleEvent{
            .kind = Kind::LogEntry, .resource = *first, .entry = *entry, .job = 0, .state = {}};
    }
    // The length is tested before the character is looked up, because an empty word has no first
    // character to read.
    if (parts[0] == "execucao" && parts[2].size() == 1 &&
        std::string_view("SFTB").find(parts[2][0]) != std::string_view::npos)
        return ConsoleEvent{
            .kind = Kind::JobRun, .resource = 0, .entry = 0, .job = *first, .state = std::string(parts[2])};
    if (parts[0] == "job" && (parts[2] == "Y" || parts[2] == "N"))
        return ConsoleEvent{
            .kind = Kind::JobState, .resource = 0, .entry = 0, .job = *first, .state = std::string(parts[2])};
    return std::nullopt;
}

std::shared_ptr<LiveUpdates> LiveUpdates::acquire() {
    // The static pointer is weak and keeps nothing alive: after the last holder lets go, lock
    // finds nothing and the next call builds a new instance with its own subscription.
    static std::weak_ptr<LiveUpdates> shared;
    if (std::shared_ptr<LiveUpdates> existing = shared.lock())
        return existing;
    auto created = std::make_shared<LiveUpdates>(platform::db::Database::byAlias("Data_Base"));
    shared = created;
    return created;
}

LiveUpdates::LiveUpdates(platform::db::Database& database)
    : events_(database),
      subscription_(
          events_.subscribe("kravo_console", [this](const std::string& payload) { arrived(payload); })) {}

// The reference to the updates must still be valid here, so whoever holds a follower keeps its
// LiveUpdates until the follower is gone.
LiveUpdates::Follower::~Follower() {
    std::erase_if(updates_.handlers_, [this](const auto& entry) { return entry.first == id_; });
}

std::unique_ptr<LiveUpdates::Follower> LiveUpdates::follow(Handler handler) {
    handlers_.emplace_back(nextId_, std::move(handler));
    return std::unique_ptr<Follower>(new Follower(*this, nextId_++));
}

void LiveUpdates::arrived(const std::string& payload) {
    const std::optional<ConsoleEvent> event = ConsoleEvent::parse(payload);
    if (!event)
        return;
    // Only the first event of a batch queues the hand-over; those that arrive before it runs join
    // the same vector.
    if (gathered_.empty())
        QMetaObject::invokeMethod(
            &events_, [this] { handOver(); }, Qt::QueuedConnection);
    gathered_.push_back(*event);
}

void LiveUpdates::handOver() {
    // Emptied before any handler runs, so an event that arrives meanwhile starts a new batch and
    // queues its own hand-over.
    const std::vector<ConsoleEvent> events = std::exchange(gathered_, {});
    // A handler may close its window, and its follower with it.
    const std::vector<std::pair<int, Handler>> handlers = handlers_;
    // The loop goes over the copy but looks each id up in the live list: a handler removed by an
    // earlier one is skipped, and one added meanwhile waits for the next batch.
    for (const auto& [id, handler] : handlers)
        if (std::any_of(handlers_.begin(), handlers_.end(),
                        [id = id](const auto& entry) { return entry.first == id; }))
            handler(events);
}

bool refreshKeepingCurrentRow(platform::db::Query& list, const std::string& keyField) {
    if (list.state() != platform::db::DataSetState::Browse || list.updatesPending())
        return false;
    // The key is taken before the query closes; an empty list gives a null, and then no row is
    // searched for after opening.
    const platform::db::Variant current =
        list.isEmpty() ? platform::db::Variant() : list.fieldByName(keyField).value();
    list.close();
    list.open();
    if (!current.isNull())
        list.locate(keyField, {current});
    return true;
}

bool listShowsJobOf(const platform::db::Query& list, const std::string& jobField,
                    const std::vector<ConsoleEvent>& events) {
    const platform::db::Field* job = list.active() ? list.findField(jobField) : nullptr;
    if (!job)
        return false;
    for (int row = 0; row < list.recordCount(); ++row) {
        const platform::db::Variant shown = list.rowValue(row, job->index());
        if (shown.isNull())
            continue;
        // Log entries are passed over because their job is just the filler 0 and says nothing
        // about a job.
        for (const ConsoleEvent& event : events)
            if (event.kind != ConsoleEvent::Kind::LogEntry &&
                static_cast<long long>(shown.toDouble()) == event.job)
                return true;
    }
    return false;
}
