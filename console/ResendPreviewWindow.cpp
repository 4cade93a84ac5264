#include "console/ResendPreviewWindow.h"

#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

#include <exception>

#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/db/DateTime.h"
#include "platform/ui/Screen.h"

using platform::json::ChangeKind;
using platform::json::JsonChange;
using platform::jsonview::JsonDocumentView;

namespace {

const QColor kChanged(255, 236, 150);
const QColor kAdded(200, 240, 200);
const QColor kRemoved(255, 205, 205);

const char* const kLinhasEnviado[] = {
    "select i.json_envio,",
    "       i.identificador,",
    "       nvl(i.chave_caracter,i.chave) chave,",
    "       i.data_criacao_log",
    "  from kravo_mat.integracao_log i",
    " where i.id_integracao_log = :id_integracao_log",
};

QLabel* rotulo(QWidget* parent, const char* name, const QString& estilo) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setContentsMargins(8, 4, 8, 4);
    label->setStyleSheet(estilo);
    return label;
}

QWidget* lado(QWidget* parent, const QString& titulo, JsonDocumentView*& view, const char* name) {
    auto* painel = new QWidget(parent);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* cabecalho = rotulo(painel, "", "background: rgb(212, 208, 200); font-weight: bold;");
    cabecalho->setText(titulo);
    cabecalho->setObjectName(QString(name) + "Title");
    view = new JsonDocumentView(painel);
    view->setObjectName(name);
    view->setTreeVisible(false);
    layout->addWidget(cabecalho);
    layout->addWidget(view, 1);
    return painel;
}

const char* nameOfKind(ChangeKind tipo) {
    switch (tipo) {
        case ChangeKind::Changed:
            return "Alterado";
        case ChangeKind::Added:
            return "Incluído";
        case ChangeKind::Removed:
            break;
    }
    return "Removido";
}

const QColor& colourOfKind(ChangeKind tipo) {
    return tipo == ChangeKind::Changed ? kChanged : tipo == ChangeKind::Added ? kAdded : kRemoved;
}

}  // namespace

ResendPreviewWindow::ResendPreviewWindow() {
    setObjectName("F_ResendPreview");
    setWindowTitle("Console de Integração - Pré-visualização do reenvio");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 680);
    for (const char* linha : kLinhasEnviado)
        Q_Enviado.sql().add(linha);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    statementLabel = rotulo(clientArea(), "statementLabel",
                            "background: rgb(255, 244, 196); color: rgb(110, 60, 0); font-weight: bold;");
    statementLabel->setText(
        "A pré-visualização mostra o que seria enviado neste momento, montado com os dados "
        "atuais. Nada foi enviado nem gravado no log, e os dados podem mudar antes de um "
        "reenvio efetivo.");
    exchangeLabel = rotulo(clientArea(), "exchangeLabel", {});
    summaryLabel = rotulo(clientArea(), "summaryLabel", "font-weight: bold;");
    failureLabel = rotulo(clientArea(), "failureLabel",
                          "background: rgb(255, 220, 220); color: rgb(150, 0, 0); font-weight: bold;");
    failureLabel->hide();

    auto* divisor = new QSplitter(Qt::Vertical, clientArea());
    differenceList = new QTreeWidget(divisor);
    differenceList->setObjectName("differenceList");
    differenceList->setRootIsDecorated(false);
    differenceList->setHeaderLabels({"Diferença", "Caminho"});
    differenceList->header()->resizeSection(0, 110);
    auto* lados = new QSplitter(Qt::Horizontal, divisor);
    lados->addWidget(lado(lados, "Documento enviado", sentView, "sentView"));
    lados->addWidget(lado(lados, "Documento que seria enviado agora", currentView, "currentView"));
    divisor->addWidget(differenceList);
    divisor->addWidget(lados);
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 4);

    layout->addWidget(statementLabel);
    layout->addWidget(exchangeLabel);
    layout->addWidget(summaryLabel);
    layout->addWidget(failureLabel);
    layout->addWidget(divisor, 1);

    connect(differenceList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            selectDifference(differenceList->indexOfTopLevelItem(item));
    });
    translateCaptions();
}

// The window's fixed texts; what it reports of each preview stays Portuguese, as the module's messages.
void ResendPreviewWindow::translateCaptions() {
    using Texts = platform::ui::TranslationComponent::Texts;
    const std::pair<const char*, Texts> legendas[] = {
        {"F_ResendPreview",
         {"Console de Integração - Pré-visualização do reenvio",
          "Consola de Integración - Vista previa del reenvío", "Integration Console - Resend preview"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
        {"statementLabel",
         {"A pré-visualização mostra o que seria enviado neste momento, montado com os dados atuais. Nada "
          "foi "
          "enviado nem gravado no log, e os dados podem mudar antes de um reenvio efetivo.",
          "La vista previa muestra lo que se enviaría en este momento, armado con los datos actuales. No se "
          "envió "
          "nada ni se grabó nada en el log, y los datos pueden cambiar antes de un reenvío efectivo.",
          "The preview shows what would be sent at this moment, built from the current data. Nothing was "
          "sent or "
          "written to the log, and the data may change before an actual resend."}},
        {"sentViewTitle", {"Documento enviado", "Documento enviado", "Document sent"}},
        {"currentViewTitle",
         {"Documento que seria enviado agora", "Documento que se enviaría ahora",
          "Document that would be sent now"}},
    };
    for (const auto& [nome, textos] : legendas)
        siLang_F_ResendPreview.setCaption(nome, textos);
    siLang_F_ResendPreview.onTranslate([this](int idioma) {
        for (platform::jsonview::JsonDocumentView* lado : {sentView, currentView})
            lado->setTexts(documentViewTexts(idioma));
    });
    if (DataModule_Library)
        siLang_F_ResendPreview.bind(DataModule_Library->siLangDispatcher_Main);
}

void ResendPreviewWindow::preview(tQuilloryApi& api, double idLog) {
    readSent(idLog);
    ResendPreview previa;
    try {
        previa = api.previewResend(idLog);
    } catch (const std::exception& erro) {
        showFailure(QString("Não foi possível montar o documento do reenvio: %1\nNada foi enviado.")
                        .arg(QString::fromStdString(erro.what())));
        return;
    }
    if (!previa.runs) {
        showFailure(
            "Um reenvio deste registro não enviaria nada: o registro não é de um envio que a "
            "QuilloryAPI reenvie.");
        return;
    }
    exchangeLabel->setText(exchangeLabel->text() + QString("   |   Reenvio: %1 %2")
                                                       .arg(QString::fromStdString(previa.verb))
                                                       .arg(QString::fromStdString(previa.recurso)));
    currentView->setDocument(previa.jsonEnvio);
    compara();
}

void ResendPreviewWindow::readSent(double idLog) {
    Q_Enviado.close();
    Q_Enviado.paramByName("id_integracao_log").setFloat(idLog);
    Q_Enviado.open();
    const auto campo = [this](const char* nome) {
        return QString::fromStdString(Q_Enviado.fieldByName(nome).asString());
    };
    const platform::db::Field& criado = Q_Enviado.fieldByName("data_criacao_log");
    exchangeLabel->setText(
        QString("Registro %1: %2, chave %3, enviado em %4")
            .arg(platform::db::formatFloat(idLog).c_str())
            .arg(campo("identificador"), campo("chave"),
                 criado.isNull() ? QString("-") : QString::fromStdString(criado.asDateTime().text())));
    sentView->setDocument(Q_Enviado.fieldByName("json_envio").asString());
    Q_Enviado.close();
}

void ResendPreviewWindow::compara() {
    changes_.clear();
    differenceList->clear();
    if (!sentView->isJson()) {
        summaryLabel->setText("O documento enviado não é um JSON válido: não há comparação estrutural.");
        return;
    }
    changes_ = platform::json::diffJson(*sentView->value(), *currentView->value());
    summaryLabel->setText(
        QString::fromStdString(platform::json::diffSummary(changes_)) +
        (changes_.empty() ? QString(": o reenvio enviaria o mesmo documento.") : QString()));
    std::vector<int> noEnviado, noAtual;
    for (const ChangeKind tipo : {ChangeKind::Changed, ChangeKind::Added, ChangeKind::Removed}) {
        std::vector<int> enviados, atuais;
        for (const JsonChange& change : changes_) {
            if (change.kind != tipo)
                continue;
            if (const int n = sentView->outline()->findPath(change.path); n >= 0 && tipo != ChangeKind::Added)
                enviados.push_back(n);
            if (const int n = currentView->outline()->findPath(change.path);
                n >= 0 && tipo != ChangeKind::Removed)
                atuais.push_back(n);
        }
        sentView->markNodes(enviados, colourOfKind(tipo));
        currentView->markNodes(atuais, colourOfKind(tipo));
        noEnviado.insert(noEnviado.end(), enviados.begin(), enviados.end());
        noAtual.insert(noAtual.end(), atuais.begin(), atuais.end());
    }
    // A value present on one side only leaves its parent open on the other, so its absence shows.
    for (const JsonChange& change : changes_) {
        if (change.kind == ChangeKind::Changed)
            continue;
        const bool incluido = change.kind == ChangeKind::Added;
        const auto& origem = *(incluido ? currentView : sentView)->outline();
        const int pai = origem.node(origem.findPath(change.path)).parent;
        const int noOutroLado = (incluido ? sentView : currentView)->outline()->findPath(origem.path(pai));
        if (noOutroLado >= 0)
            (incluido ? noEnviado : noAtual).push_back(noOutroLado);
    }
    sentView->foldAllExcept(noEnviado);
    currentView->foldAllExcept(noAtual);
    for (const JsonChange& change : changes_) {
        auto* item = new QTreeWidgetItem(differenceList, {QString::fromUtf8(nameOfKind(change.kind)),
                                                          QString::fromStdString(change.path)});
        item->setBackground(0, colourOfKind(change.kind));
    }
}

void ResendPreviewWindow::showFailure(const QString& mensagem) {
    changes_.clear();
    differenceList->clear();
    summaryLabel->hide();
    failureLabel->setText(mensagem);
    failureLabel->show();
    currentView->setDocument({});
}

void ResendPreviewWindow::selectDifference(int indice) {
    if (indice < 0 || indice >= static_cast<int>(changes_.size()))
        return;
    const std::string& caminho = changes_[static_cast<std::size_t>(indice)].path;
    for (JsonDocumentView* view : {sentView, currentView})
        if (view->outline())
            view->selectNode(view->outline()->findPath(caminho));
}
