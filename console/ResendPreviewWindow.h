#pragma once

#include <QLabel>
#include <QTreeWidget>

#include <vector>

#include "apiclient/U_QuilloryAPI.h"
#include "frame/U_Datamodule_Library.h"
#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/json/JsonDiff.h"
#include "platform/jsonview/JsonDocumentView.h"
#include "platform/language/Language.h"

// The document a re-send of one log entry would send now, beside the document the entry sent, as a
// structural difference: changed, added and removed values with their paths, both sides folded to
// them. Nothing is sent and nothing is logged.
class ResendPreviewWindow : public TF_Single_Form5 {
  public:
    ResendPreviewWindow();

    // Builds the preview of the entry; a failure to build it is shown in the window.
    void preview(tQuilloryApi& api, double idLog);

    const std::vector<platform::json::JsonChange>& changes() const { return changes_; }

    platform::db::Query Q_Enviado{kReadDatabaseAlias};
    QLabel* statementLabel;
    QLabel* exchangeLabel;
    QLabel* summaryLabel;
    QLabel* failureLabel;
    QTreeWidget* differenceList;
    platform::jsonview::JsonDocumentView* sentView;
    platform::jsonview::JsonDocumentView* currentView;
    platform::ui::TranslationComponent siLang_F_ResendPreview{this};

  private:
    void translateCaptions();
    void readSent(double idLog);
    void compareDocuments();
    void showFailure(const QString& message);
    void selectDifference(int index);
    QString text(const char* key) const;
    QString summaryOf(const std::vector<platform::json::JsonChange>& changes) const;

    std::vector<platform::json::JsonChange> changes_;
};
