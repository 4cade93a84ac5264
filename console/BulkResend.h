#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/language/Language.h"

class tQuilloryApi;

// One bulk re-send of marked log entries or sub-items, as "E&xecutar" runs it: for each row the
// resource's resolution procedure, then the REST client's re-send, every error kept as the row's.
// What each row did is read back from the log afterwards: a pending entry was accepted when an entry
// of the re-send now settles it, and the entries that settled it may have settled other pending
// entries too (the same operation and key, in any month).
class BulkResend {
  public:
    struct Row {
        std::int64_t id = 0;     // the entry's, or the sub-item's
        std::int64_t logId = 0;  // the entry; for a sub-item, the entry it belongs to
        std::string resolveProcedure;
        bool pending = false;  // RESOLVE_INTEGRACAO as listed
    };
    struct Outcome {
        bool accepted = false;
        std::string error;  // why it was not
    };

    BulkResend(tQuilloryApi& client, std::string resource, bool subItems);

    void run(const Row& row);
    // Reads back from the module's connection what the runs left in the log.
    void readBack();

    const std::map<std::int64_t, Outcome>& outcomes() const { return outcomes_; }
    int accepted() const;
    int failed() const;
    // Pending entries, other than the rows run, that the accepted rows' resolutions settled.
    int settledOthers() const { return settledOthers_; }

    // The summary shown after the run and put on the clipboard, in the language of the texts.
    std::string summary(const platform::ui::TranslationComponent& texts) const;
    // The text of a row's own outcome, for the viewer's column.
    std::string outcomeText(const platform::ui::TranslationComponent& texts, std::int64_t id) const;
    static void addTexts(platform::ui::TranslationComponent& texts);

  private:
    struct Ran {
        Row row;
        std::string clientError;
        std::string procedureError;
        bool clientSent = false;
    };

    tQuilloryApi& client_;
    std::string resource_;
    bool subItems_;
    std::vector<Ran> ran_;
    std::map<std::int64_t, Outcome> outcomes_;
    int settledOthers_ = 0;
};
