#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/values/DateTime.h"
#include "platform/values/Variant.h"

namespace platform::db {
class Query;
}

// The server calls of the integration catalogue: the job queue of the resources, the resources'
// own procedures and the log procedure. Each call runs on a query of its own on "Data_Base".
namespace catalogue {

// The two texts in which the console asks whether a job exists.
enum class JobLookup { WithCountAlias, Plain };

bool jobExists(int job, JobLookup lookup = JobLookup::WithCountAlias);
// The highest job number in the queue plus one; 1 on an empty queue.
int nextJobNumber();
// The job belongs to the current transaction; an existing number is refused by the server.
void createJob(int job, platform::db::DateTime nextRun, const std::string& interval,
               const std::string& block);
void removeJob(int job);
// Returns when the run is over; the job's own error reaches the caller.
void runJob(int job);
// A job's state as the queue keeps it; exists is false for a number the queue does not hold.
struct JobState {
    bool exists = false;
    bool broken = false;
    int failures = 0;
    platform::db::Variant nextRun;  // a date and time
    std::string interval;
};
JobState readJobState(int job, const std::string& alias = "Data_Base");
// Marks a broken job as not broken, to run next at nextRun; the server refuses anyone but an
// administrator of its resource's API, and a job that is not broken.
void reactivateJob(int job, platform::db::DateTime nextRun);

// A target that is not one procedure call with literal arguments (texts, numbers, NULL and SYSDATE
// arithmetic), read by the server as the job queue reads its blocks: nothing of it is run.
class TargetRefused : public std::runtime_error {
  public:
    TargetRefused(const std::string& resource, const std::string& target, const std::string& reason);
};

// Refuses, naming the resource and the server's reason, a target that is not one procedure call
// with literal arguments; the server's rule is the one its resources' trigger applies.
void requireSingleCall(const std::string& resource, const std::string& target);

// storedProcedure is the resource's target as catalogued, run as written once it is checked.
void runOnDemand(const std::string& resource, const std::string& storedProcedure);
// Calls the procedure named before the target's first "(" (the whole target when it has no
// argument list) with the resource's id and 'S'.
void runInitialLoad(const std::string& resource, const std::string& storedProcedure, double resourceId);
// resolveProcedure is the resolution procedure's name already joined ("..._RESOLVE").
void runResolution(const std::string& resource, const std::string& resolveProcedure, long long id);

// While it lives, the entries the session writes are kept as attempts of the resolution of the log
// entry logId, so a failed re-run stays tied to the entry it was run for.
class ResolutionInProgress {
  public:
    explicit ResolutionInProgress(long long logId);
    ~ResolutionInProgress();
    ResolutionInProgress(const ResolutionInProgress&) = delete;
    ResolutionInProgress& operator=(const ResolutionInProgress&) = delete;
};

struct LogRecord {
    double resourceId = 0;
    std::string identifierText;
    std::string keyText;
    std::string status;
    std::string jsonEnvio;
    std::string jsonRetorno;
    std::string mensagemRetorno;
    platform::db::Variant contingencyId;
};

// The log procedure's block, as sent; its nine parameters are bound by VinculaRegistroLog.
const std::vector<std::string>& insertLogLines();
void bindLogRecord(platform::db::Query& q, const LogRecord& record);
void insertLog(const LogRecord& record);

}  // namespace catalogue
