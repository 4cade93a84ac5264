/*
 * Shows one document of a log entry at a time, read from the database on request. The constructor
 * puts the statements into the two queries, builds the title label and the document view, and
 * applies the texts. carregar_json and loadReturnedJson then take the same path, each with its own
 * query and field: loadDocument copies the text into the view, the entry and the document's key
 * are recorded, and showEntry writes the title. Because both are recorded, a language change can
 * rewrite the title without another read.
 */
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"

#include <Qsci/qsciscintilla.h>
#include <QHeaderView>
#include <QVBoxLayout>

#include "console/U_ConsoleIntegracaoDetalheLogJsonForm.h"
#include "console/U_ConsoleIntegracaoDetalheLogJsonStatements.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/jsonview/FindBar.h"
#include "platform/scope/ScopeExit.h"

using namespace log_document;

TF_ConsoleIntegracaoDetalheLogJson::TF_ConsoleIntegracaoDetalheLogJson() {
    setObjectName("F_ConsoleIntegracaoDetalheLogJson");
    setWindowTitle("Console de Integração - Json");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(583, 385);
    for (const char* line : kSentLines)
        Q_Log.sql().add(line);
    Q_Log.setCachedUpdates(true);
    for (const char* line : kReturnedLines)
        Q_Retorno.sql().add(line);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    entryLabel = new QLabel(clientArea());
    entryLabel->setObjectName("entryLabel");
    entryLabel->setContentsMargins(6, 3, 6, 3);
    Memo1 = new platform::jsonview::JsonDocumentView(clientArea());
    Memo1->setObjectName("Memo1");
    layout->addWidget(entryLabel);
    layout->addWidget(Memo1);
    // At the window's designed size: long lines wrap instead of running out of sight, and the tree
    // shows each value beside its key, its type after.
    Memo1->editor()->setWrapMode(QsciScintilla::WrapWord);
    QHeaderView* treeHeader = Memo1->tree()->header();
    // Section 2 is the value and section 1 the type, so the order on screen becomes key, value,
    // type, children. moveSection takes screen positions, hence visualIndex(2). The logical
    // numbers stay as they were, so column 0 in loadDocument is still the key.
    treeHeader->moveSection(treeHeader->visualIndex(2), 1);
    // The find bar fits the designed width in each language rather than widening the window.
    Memo1->findBar()->textBox()->setMinimumWidth(100);
    QLabel* count = Memo1->findBar()->countLabel();
    count->setMinimumWidth(60);
    // With the horizontal size hint ignored, a longer count text in another language cannot widen
    // the window; the minimum of 60 still holds.
    count->setSizePolicy(QSizePolicy::Ignored, count->sizePolicy().verticalPolicy());
    // Runs last because the callback it registers uses Memo1 and entryLabel, which must exist by
    // then.
    translateCaptions();
}

platform::jsonview::ViewTexts documentViewTexts(int language) {
    // Languages count from 1 and the table from 0: 2 reads element 1 (Spanish), 3 reads element 2
    // (English). The test also keeps the index in range, since 1 and any unexpected number get the
    // default texts.
    return language == 2 || language == 3 ? kDocumentViewTexts[language - 1]
                                          : platform::jsonview::ViewTexts{};
}

void TF_ConsoleIntegracaoDetalheLogJson::translateCaptions() {
    platform::ui::loadTexts(siLang_F_ConsoleIntegracaoDetalheLogJson, kTexts);
    // Registered before bind, so that no language change from the dispatcher can arrive ahead of
    // it.
    siLang_F_ConsoleIntegracaoDetalheLogJson.onTranslate([this](int language) {
        Memo1->setTexts(documentViewTexts(language));
        showEntry();
    });
    if (DataModule_Library)
        siLang_F_ConsoleIntegracaoDetalheLogJson.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalheLogJson::carregar_json(int p_id_integracao_log) {
    loadDocument(Q_Log, "json_envio", p_id_integracao_log);
    // Recorded only after the load: if loadDocument throws, the title goes on naming the previous
    // entry.
    shownEntry_ = p_id_integracao_log;
    shownDocument_ = "Enviado";
    showEntry();
}

void TF_ConsoleIntegracaoDetalheLogJson::loadReturnedJson(int p_id_integracao_log) {
    loadDocument(Q_Retorno, "json_retorno", p_id_integracao_log);
    shownEntry_ = p_id_integracao_log;
    // A key into kStrings, not the text shown, so it must match a name there exactly. As a string
    // literal it outlives the window.
    shownDocument_ = "Retorno";
    showEntry();
}

void TF_ConsoleIntegracaoDetalheLogJson::showEntry() {
    // Until a first load the entry is 0 and the label stays hidden, even when a language change
    // calls this. Entry 42 with "Enviado" reads "Entry 42 - File (sent)" in English.
    entryLabel->setVisible(shownEntry_ > 0);
    if (shownEntry_ > 0)
        entryLabel->setText(
            QString::fromStdString(siLang_F_ConsoleIntegracaoDetalheLogJson.string(shownDocument_))
                .arg(shownEntry_));
}

void TF_ConsoleIntegracaoDetalheLogJson::loadDocument(platform::db::Query& query, const char* fieldName,
                                                      int p_id_integracao_log) {
    // The query holds the whole document only while it is copied.
    const platform::ScopeExit closeQuery{[&query] { query.close(); }};
    query.close();
    query.paramByName("id_integracao_log").setInteger(p_id_integracao_log);
    query.open();
    Memo1->setDocument(query.fieldByName(fieldName).asString());
    // The keys as wide as the shown ones need, so that the values beside them show.
    Memo1->tree()->resizeColumnToContents(0);
}
