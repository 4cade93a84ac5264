/*
 * Compares the document a log entry sent with the one a re-send would build now. preview loads the
 * sent side from the database, asks the API for the current side, and passes both to
 * compareDocuments, or a message to showFailure. The differences are kept in changes_, and the
 * rows of differenceList follow the same order, so a row's index is enough for selectDifference to
 * find the path in both views. Texts come from the translation component by key.
 */
#include "console/ResendPreviewWindow.h"

#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

#include <exception>

#include "console/ResendPreviewWindowForm.h"
#include "console/ResendPreviewWindowStatements.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/jsonview/FormatControls.h"
#include "platform/ui/Screen.h"
#include "platform/values/DateTime.h"

using namespace resend_preview;
using platform::json::ChangeKind;
using platform::json::JsonChange;
using platform::jsonview::escapeFormatControls;
using platform::jsonview::JsonDocumentView;

namespace {

QLabel* makeLabel(QWidget* parent, const Banner& banner) {
    auto* label = new QLabel(parent);
    label->setObjectName(banner.name);
    label->setTextFormat(Qt::PlainText);  // quotes the log's identifier, key and errors
    label->setWordWrap(true);
    label->setContentsMargins(8, 4, 8, 4);
    label->setStyleSheet(banner.styleSheet);
    return label;
}

// Builds one side, a title above a document view, and hands the view back through the reference
// parameter. The caller places the returned panel in its splitter.
QWidget* sidePanel(QWidget* parent, const QString& title, JsonDocumentView*& view, const char* name) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = makeLabel(panel, {"", "background: rgb(212, 208, 200); font-weight: bold;"});
    header->setText(title);
    // Replaces the empty name from makeLabel. "sentView" gives "sentViewTitle", the key under
    // which the caption table holds this title's translations.
    header->setObjectName(QString(name) + "Title");
    view = new JsonDocumentView(panel);
    view->setObjectName(name);
    view->setTreeVisible(false);
    layout->addWidget(header);
    layout->addWidget(view, 1);
    return panel;
}

// The string of the kind of change in the window's translation.
const char* kindKey(ChangeKind kind) {
    return kind == ChangeKind::Changed ? "Alterado" : kind == ChangeKind::Added ? "Incluido" : "Removido";
}

const QColor& colourOfKind(ChangeKind kind) {
    return kind == ChangeKind::Changed ? kChanged : kind == ChangeKind::Added ? kAdded : kRemoved;
}

}  // namespace

ResendPreviewWindow::ResendPreviewWindow() {
    setObjectName("F_ResendPreview");
    setWindowTitle("Console de Integração - Pré-visualização do reenvio");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 680);
    // The statement is added once here; readSent then only binds a new id and opens it.
    for (const char* line : kSentLines)
        Q_Enviado.sql().add(line);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    statementLabel = makeLabel(clientArea(), kStatementBanner);
    statementLabel->setText(kStatement);
    exchangeLabel = makeLabel(clientArea(), kExchangeBanner);
    summaryLabel = makeLabel(clientArea(), kSummaryBanner);
    failureLabel = makeLabel(clientArea(), kFailureBanner);
    failureLabel->hide();

    auto* splitter = new QSplitter(Qt::Vertical, clientArea());
    differenceList = new QTreeWidget(splitter);
    differenceList->setObjectName("differenceList");
    differenceList->setRootIsDecorated(false);
    differenceList->setHeaderLabels({"Diferença", "Caminho"});
    differenceList->header()->resizeSection(0, 110);
    auto* sides = new QSplitter(Qt::Horizontal, splitter);
    sides->addWidget(sidePanel(sides, kSentTitle, sentView, "sentView"));
    sides->addWidget(sidePanel(sides, kCurrentTitle, currentView, "currentView"));
    splitter->addWidget(differenceList);
    splitter->addWidget(sides);
    // Index 0 is the list of differences and index 1 the pair of documents, so the documents get
    // four parts of the extra height to the list's one.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);

    layout->addWidget(statementLabel);
    layout->addWidget(exchangeLabel);
    layout->addWidget(summaryLabel);
    layout->addWidget(failureLabel);
    layout->addWidget(splitter, 1);

    // The current item becomes null when the list is emptied, hence the check before its index is
    // asked for.
    connect(differenceList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            selectDifference(differenceList->indexOfTopLevelItem(item));
    });
    // Comes last because the translation callback uses both views and the difference list, which
    // must exist by then.
    translateCaptions();
}

void ResendPreviewWindow::translateCaptions() {
    platform::ui::loadTexts(siLang_F_ResendPreview, kTexts);
    siLang_F_ResendPreview.onTranslate([this](int language) {
        for (platform::jsonview::JsonDocumentView* documentView : {sentView, currentView})
            documentView->setTexts(documentViewTexts(language));
        differenceList->setHeaderLabels({text("Diferenca"), text("Caminho")});
    });
    if (DataModule_Library)
        siLang_F_ResendPreview.bind(DataModule_Library->siLangDispatcher_Main);
}

// Reads the sent side first, so the entry and its document are on screen even when the current one
// cannot be built. A standard exception from the API becomes a message in the window; a preview
// with runs false gets a message of its own, and neither case reaches the comparison.
void ResendPreviewWindow::preview(tQuilloryApi& api, double idLog) {
    readSent(idLog);
    ResendPreview resendPreview;
    try {
        resendPreview = api.previewResend(idLog);
    } catch (const std::exception& error) {
        showFailure(text("FalhaMontar").arg(QString::fromStdString(error.what())));
        return;
    }
    if (!resendPreview.runs) {
        showFailure(text("NadaReenviado"));
        return;
    }
    // Appends to what readSent has just written, so the label reads as the entry followed by the
    // verb and resource of the re-send.
    exchangeLabel->setText(exchangeLabel->text() + text("Reenvio")
                                                       .arg(QString::fromStdString(resendPreview.verb))
                                                       .arg(QString::fromStdString(resendPreview.resource)));
    currentView->setDocument(resendPreview.jsonEnvio);
    compareDocuments();
}

void ResendPreviewWindow::readSent(double idLog) {
    // Closed before the parameter changes, so that the open below runs the statement for the new
    // id.
    Q_Enviado.close();
    Q_Enviado.paramByName("id_integracao_log").setFloat(idLog);
    Q_Enviado.open();
    const auto field = [this](const char* key) {
        return QString::fromStdString(Q_Enviado.fieldByName(key).asString());
    };
    const platform::db::Field& created = Q_Enviado.fieldByName("data_criacao_log");
    // The id fills %1 by itself; the other three go in one call, which replaces %2 to %4 in a
    // single pass. An identifier that happens to contain "%4" is therefore shown as it is and not
    // taken for a placeholder.
    exchangeLabel->setText(
        text("Registro")
            .arg(platform::db::formatFloat(idLog).c_str())
            .arg(field("identificador"), field("chave"),
                 created.isNull() ? QString("-") : QString::fromStdString(created.asDateTime().text())));
    sentView->setDocument(Q_Enviado.fieldByName("json_envio").asString());
    Q_Enviado.close();
}

void ResendPreviewWindow::compareDocuments() {
    // Cleared before the list, so a selection event during the change finds no difference to go
    // to.
    changes_.clear();
    differenceList->clear();
    // The comparison needs the parsed value and outline of the sent side. Text that is not JSON
    // stops here with a message in place of the summary, and the documents stay unmarked.
    if (!sentView->isJson()) {
        summaryLabel->setText(text("EnviadoInvalido"));
        return;
    }
    changes_ = platform::json::diffJson(*sentView->value(), *currentView->value());
    summaryLabel->setText(summaryOf(changes_) + (changes_.empty() ? text("MesmoDocumento") : QString()));
    std::vector<int> sentNodes, currentNodes;
    // One pass for each kind, because markNodes takes a single colour for the nodes it is given.
    // The nodes of the three passes are also gathered per side, for the folding further down.
    for (const ChangeKind kind : {ChangeKind::Changed, ChangeKind::Added, ChangeKind::Removed}) {
        std::vector<int> sentMarks, currentMarks;
        for (const JsonChange& change : changes_) {
            if (change.kind != kind)
                continue;
            // An added value has no place of its own in the sent document and a removed one none
            // in the current document, so each is marked on one side; a changed value is marked on
            // both.
            if (const int n = sentView->outline()->findPath(change.path); n >= 0 && kind != ChangeKind::Added)
                sentMarks.push_back(n);
            if (const int n = currentView->outline()->findPath(change.path);
                n >= 0 && kind != ChangeKind::Removed)
                currentMarks.push_back(n);
        }
        sentView->markNodes(sentMarks, colourOfKind(kind));
        currentView->markNodes(currentMarks, colourOfKind(kind));
        sentNodes.insert(sentNodes.end(), sentMarks.begin(), sentMarks.end());
        currentNodes.insert(currentNodes.end(), currentMarks.begin(), currentMarks.end());
    }
    // A value present on one side only leaves its parent open on the other, so its absence shows.
    for (const JsonChange& change : changes_) {
        if (change.kind == ChangeKind::Changed)
            continue;
        const bool added = change.kind == ChangeKind::Added;
        const auto& sourceOutline = *(added ? currentView : sentView)->outline();
        // The parent is looked up on the side that has the value, then by path on the other. If
        // "b" was added inside "a", the current side gives "a" as the parent, and "a" is kept open
        // in the sent document.
        const int parentNode = sourceOutline.node(sourceOutline.findPath(change.path)).parent;
        const int otherSideNode =
            (added ? sentView : currentView)->outline()->findPath(sourceOutline.path(parentNode));
        if (otherSideNode >= 0)
            (added ? sentNodes : currentNodes).push_back(otherSideNode);
    }
    // The same document on both sides is shown whole: there is nothing to fold to.
    if (!changes_.empty()) {
        sentView->foldAllExcept(sentNodes);
        currentView->foldAllExcept(currentNodes);
    }
    // Rows are added in the order of changes_, which selectDifference depends on; sorting or
    // filtering the list would break that link. The path is escaped for display only, while
    // lookups use the raw one.
    for (const JsonChange& change : changes_) {
        auto* item = new QTreeWidgetItem(
            differenceList,
            {text(kindKey(change.kind)), QString::fromStdString(escapeFormatControls(change.path))});
        item->setBackground(0, colourOfKind(change.kind));
    }
}

QString ResendPreviewWindow::text(const char* key) const {
    return QString::fromStdString(siLang_F_ResendPreview.string(key));
}

// Language 1 takes the JSON layer's summary; the others count here. Two changed values and one
// added give "2 changed, 1 added, 0 removed" in English.
QString ResendPreviewWindow::summaryOf(const std::vector<JsonChange>& changes) const {
    if (siLang_F_ResendPreview.language() == 1)
        return QString::fromStdString(platform::json::diffSummary(changes));
    int changed = 0, added = 0, removed = 0;
    for (const JsonChange& change : changes)
        ++(change.kind == ChangeKind::Changed ? changed : change.kind == ChangeKind::Added ? added : removed);
    return text("Resumo").arg(changed).arg(added).arg(removed);
}

// Empties the differences and the current side, and puts the message where the summary was. The
// sent document stays, as it was read before the failure.
void ResendPreviewWindow::showFailure(const QString& message) {
    changes_.clear();
    differenceList->clear();
    summaryLabel->hide();
    failureLabel->setText(message);
    failureLabel->show();
    currentView->setDocument({});
}

// Selects the same path in both views. The index is checked against changes_ because a row and its
// difference are matched by position alone.
void ResendPreviewWindow::selectDifference(int index) {
    if (index < 0 || index >= static_cast<int>(changes_.size()))
        return;
    const std::string& path = changes_[static_cast<std::size_t>(index)].path;
    // A view without an outline is passed over, as it has no nodes to find the path in.
    for (JsonDocumentView* view : {sentView, currentView})
        if (view->outline())
            view->selectNode(view->outline()->findPath(path));
}
