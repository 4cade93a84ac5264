/*
 * Drives the application without a user and saves a picture and a caption list of the windows it
 * meets. An event filter notices a window being shown and passes it on once the event loop runs
 * again; it is then answered as a message box, walked as the console, handed to the next queued
 * step, or recorded and closed. Steps are taken in the order they were queued, so a walk must
 * queue a step before the click that opens its window. A click may wait for that window, so the
 * step has to close it for the walk to go on.
 */
#include "host/SnapshotWalk.h"

#include "host/MnemonicCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <array>
#include <cstdio>

namespace {

const char* const kLanguageTags[] = {"pt-BR", "es", "en"};

// A column caption in the three languages of the walk.
using Caption = std::array<const char*, 3>;
// These must equal the grid's header texts exactly, as rows and columns are found by comparing
// them; with no match, the part of the walk that needs them is skipped or uses the current row.
constexpr Caption kResource = {"Recurso", "Recurso", "Resource"};
constexpr Caption kConsumedAs = {"Forma Consumo", "Forma de consumo", "Consumed as"};
constexpr Caption kSentFile = {"Arquivo (Enviado)", "Archivo (enviado)", "File (sent)"};

// A missing button is passed over, and Qt ignores click() on a disabled one.
void click(QWidget& window, const char* button) {
    if (auto* b = window.findChild<QAbstractButton*>(button))
        b->click();
}

// The first row whose cell under the header caption reads the text; -1 when none does.
int rowWith(const QAbstractItemView& grid, const QString& caption, const QString& text) {
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return -1;
    // If the caption occurs twice and the first such column has no match, the later column is
    // searched as well.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() != caption)
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == text)
                return row;
    }
    return -1;
}

// The grid must have a model; the caller checks that first.
int columnCaptioned(const QAbstractItemView& grid, const QString& caption) {
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (grid.model()->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

void pressKey(QWidget* target, Qt::Key key) {
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QApplication::sendEvent(target, &press);
}

void doubleClick(QAbstractItemView& grid, const QModelIndex& index) {
    // Scrolling comes first, because the rectangle of a cell out of sight would lie outside the
    // viewport.
    grid.scrollTo(index);
    const QPointF at = grid.visualRect(index).center();
    // Item views receive mouse events on their viewport. The press is needed because a view
    // accepts a double click only on the index it last saw pressed.
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &twice);
}

}  // namespace

// The language must be 1 to 3, as it indexes the tag table: 2 gives "es". The application object
// must already exist to take the filter.
SnapshotWalk::SnapshotWalk(const QString& folder, int language)
    : folder_(QDir(folder).absolutePath()), language_(language), languageTag_(kLanguageTags[language - 1]) {
    QDir().mkpath(folder_);
    qApp->installEventFilter(this);
}

bool SnapshotWalk::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Menus, tooltips and combo box lists are top-level widgets too, but of other window types,
    // and are left alone.
    if (event->type() == QEvent::Show && widget && widget->isWindow() &&
        (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)) {
        QPointer<QWidget> window(widget);
        // The Show event arrives while the window is still being shown. The zero timer fires from
        // the event loop, also from a modal dialog's own, and the QPointer turns null if the
        // window is deleted before then.
        QTimer::singleShot(0, this, [this, window] {
            if (window && window->isVisible())
                windowShown(window);
        });
    }
    return false;
}

void SnapshotWalk::windowShown(QWidget* window) {
    // A window shown maximized gets its final geometry from the window system a moment later.
    QApplication::processEvents();
    // Message boxes come before the queue, so an unexpected message does not use up the step meant
    // for the next window.
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        const QString kind = box->icon() == QMessageBox::Warning    ? "warning"
                             : box->icon() == QMessageBox::Question ? "confirmation"
                             : box->icon() == QMessageBox::Critical ? "error"
                                                                    : "information";
        // With the context "export", a question is recorded as "export-message-confirmation".
        record(*box, (messageContext_.isEmpty() ? "" : messageContext_ + "-") + "message-" + kind);
        // Answers with the default button, or OK where there is none.
        box->done(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok);
        return;
    }
    if (!consoleSeen_ && window->objectName() == "F_ConsoleIntegracao") {
        // Set before the walk, since windows opened during it come back through this method.
        consoleSeen_ = true;
        if (nonAdministrator_)
            walkReadOnlyEditor(*window);
        else
            walkConsole(*window);
        window->close();
        return;
    }
    if (!expected_.empty()) {
        // Taken off the queue before it runs: a step may open further windows, and would otherwise
        // be started again for them.
        const Step step = std::move(expected_.front());
        expected_.pop_front();
        step(*window);
        return;
    }
    // A window nobody queued a step for is closed as well, so that it cannot hold up the run.
    record(*window, "shown");
    window->close();
}

void SnapshotWalk::record(QWidget& window, const QString& state, QWidget* popup) {
    // Lets pending layout and updates finish before the picture is taken.
    QApplication::processEvents();
    const QString name =
        window.objectName().isEmpty() ? window.metaObject()->className() : window.objectName();
    const QString file = fileFor(name, state, "png");
    QPixmap picture = window.grab();
    // A popup is a window of its own and missing from the grab, so it is painted in at its place,
    // converted to the window's coordinates.
    if (popup && popup->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    picture.save(file);
    // "es-X-list.png" gets "es-X-list.captions.txt" beside it.
    QFile captions(QString(file).replace(".png", ".captions.txt"));
    if (captions.open(QIODevice::WriteOnly | QIODevice::Truncate))
        captions.write(captionsOf(window).join('\n').toUtf8());
    for (const QString& clash : duplicateMnemonics(window))
        std::printf("kravo-host: duplicate mnemonic in %s: %s\n", qPrintable(file), qPrintable(clash));
}

// The name holds only language, window and state, so recording the same state of a window twice
// overwrites the first picture; give each state its own name. The count rises when a name is
// handed out, whether or not saving succeeds.
QString SnapshotWalk::fileFor(const QString& window, const QString& state, const QString& extension) {
    const QString file =
        QDir(folder_).filePath(QString("%1-%2-%3.%4").arg(languageTag_, window, state, extension));
    ++count_;
    std::printf("kravo-host: %s\n", qPrintable(file));
    return file;
}

void SnapshotWalk::walkConsole(QWidget& console) {
    record(console, "list");
    auto* grid = console.findChild<QTableView*>("view_Recurso");
    if (!grid)
        return;
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    record(console, "list-scrolled-right");
    grid->horizontalScrollBar()->setValue(0);

    const std::pair<const char*, const char*> kinds[] = {{"API REST", "editor-rest"},
                                                         {"SOAP", "editor-soap"},
                                                         {"Stored Procedure", "editor-stored-procedure"}};
    for (const auto& [kind, state] : kinds) {
        // The header caption depends on the language, but the kinds are looked up by the same text
        // in all three.
        const int row = rowWith(*grid, kConsumedAs[language_ - 1], kind);
        if (row < 0)
            continue;
        grid->setCurrentIndex(grid->model()->index(row, 0));
        expect([this, state = QString(state)](QWidget& editor) { walkEditor(editor, state); });
        click(console, "B_Altera");
    }

    const int scheduled = rowWith(*grid, kResource[language_ - 1], "Abates SIF");
    if (scheduled >= 0) {
        grid->setCurrentIndex(grid->model()->index(scheduled, 0));
        expect([this](QWidget& history) {
            record(history, "runs");
            history.close();
        });
        click(console, "B_Historico");
    }

    // Without such a row the viewer is still opened, on whichever row is current.
    const int logged = rowWith(*grid, kConsumedAs[language_ - 1], "API REST");
    if (logged >= 0)
        grid->setCurrentIndex(grid->model()->index(logged, 0));
    expect([this](QWidget& viewer) { walkLogViewer(viewer); });
    click(console, "B_Detalhe");

    // The GTA job logs each entry's sub-items.
    const int subitems = rowWith(*grid, kResource[language_ - 1], "GTAs SIF");
    if (subitems >= 0) {
        grid->setCurrentIndex(grid->model()->index(subitems, 0));
        expect([this](QWidget& viewer) {
            searchThisMonth(viewer);
            if (auto* entries = viewer.findChild<QTreeView*>("grid_log"))
                entries->expandAll();
            record(viewer, "with-sub-items");
            click(viewer, "B_Sair");
        });
        click(console, "B_Detalhe");
    }
}

void SnapshotWalk::walkReadOnlyEditor(QWidget& console) {
    auto* grid = console.findChild<QTableView*>("view_Recurso");
    // The demo's operator is a user, not an administrator, of the daily production API.
    const int row = grid ? rowWith(*grid, kResource[language_ - 1], "ProducaoDiaria") : -1;
    if (row < 0)
        return;
    grid->setCurrentIndex(grid->model()->index(row, 0));
    expect([this](QWidget& editor) {
        record(editor, "editor-read-only");
        click(editor, "B_Sair");
    });
    click(console, "B_Altera");
}

void SnapshotWalk::searchThisMonth(QWidget& viewer) {
    if (auto* periods = viewer.findChild<QComboBox*>("combo_periodos")) {
        periods->setCurrentIndex(4);
        // Qt emits activated only for a user's choice, so setting the index alone would not reach
        // handlers of that signal.
        emit periods->activated(4);
    }
    if (auto* all = viewer.findChild<QRadioButton*>("RbSituacaoTodos"))
        all->setChecked(true);
    click(viewer, "B_Localiza");
}

void SnapshotWalk::walkEditor(QWidget& editor, const QString& state) {
    record(editor, state);
    if (state == "editor-rest") {
        // F3 in the API box opens the API search dialog.
        expect([this](QWidget& search) {
            record(search, "api-search");
            click(search, "B_Cancela");
        });
        if (auto* api = editor.findChild<QLineEdit*>("DBE_API"))
            pressKey(api, Qt::Key_F3);
    }
    click(editor, "B_Sair");
}

// The order matters: the first two clicks must come before the search, while nothing is marked or
// listed. Each message context gives the boxes that follow their own file names.
void SnapshotWalk::walkLogViewer(QWidget& viewer) {
    record(viewer, "opened");
    // Without marks, "Executar" says what it needs.
    click(viewer, "b_Executar");
    // Nothing listed, the export says so.
    setMessageContext("export-nothing-listed");
    click(viewer, "b_ExportarCsv");

    searchThisMonth(viewer);
    record(viewer, "with-entries");
    // The export asks about the documents; the walk's answer calls it off.
    setMessageContext("export");
    click(viewer, "b_ExportarCsv");
    // Cleared after the click, so later messages do not carry the export's prefix.
    setMessageContext("");

    if (auto* waiting = viewer.findChild<QWidget*>("pnlAguarde")) {
        // The panel is shown by hand just for its picture. Being a child widget, it does not pass
        // the event filter's window test.
        waiting->show();
        waiting->raise();
        record(viewer, "waiting");
        waiting->hide();
    }
    if (auto* filter = viewer.findChild<QAbstractButton*>("view_logNavigatorFiltro")) {
        filter->click();
        record(viewer, "own-filter");
        filter->click();
    }
    auto* grid = viewer.findChild<QTreeView*>("grid_log");
    if (grid && grid->model() && grid->model()->rowCount() > 0) {
        // Ctrl+Enter follows the current entry's tie; the links bar then offers the filter back.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        grid->setFocus();
        QKeyEvent follow(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(grid, &follow);
        record(viewer, "followed-link");
        click(viewer, "b_RestaurarFiltro");
    }
    // The rows are counted again, as following the link and restoring the filter can change the
    // list.
    if (grid && grid->model() && grid->model()->rowCount() > 0) {
        // Found by caption, so the walk does not depend on the column's position.
        const int column = columnCaptioned(*grid, kSentFile[language_ - 1]);
        if (column >= 0) {
            expect([this](QWidget& json) {
                record(json, "document");
                click(json, "B_Sair");
            });
            doubleClick(*grid, grid->model()->index(0, column));
        }
    }
    click(viewer, "B_Sair");
}

void SnapshotWalk::report() const {
    std::printf("kravo-host: wrote %d snapshot(s) to %s\n", count_, qPrintable(folder_));
}
