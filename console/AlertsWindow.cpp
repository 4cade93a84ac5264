#include "console/AlertsWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

#include "frame/U_Datamodule_Library.h"
#include "platform/ui/Dialogs.h"

using platform::db::Query;
using platform::db::Variant;

namespace {

const QColor kDeliveryFailed(255, 174, 174);
const QColor kDeliveryPending(255, 255, 147);

const char* const kRuleLines[] = {
    "select a.id_integracao_alerta, a.id_integracao_api, api.nome nome_api, a.id_integracao_recurso,",
    "       r.nome_recurso, a.nome, a.tipo, a.quantidade, a.minutos, a.silencio_minutos, a.emails,",
    "       a.webhook_url, a.segredo_definido, a.ativo",
    "  from kravo_mat.integracao_alerta a, kravo_mat.integracao_api api, kravo_mat.integracao_recurso r",
    " where api.id_integracao_api = a.id_integracao_api",
    "   and r.id_integracao_recurso(+) = a.id_integracao_recurso",
    " order by api.nome, a.nome, a.id_integracao_alerta",
};

const char* const kDeliveryLines[] = {
    "select d.disparado_em, al.nome, d.quantidade, e.canal, e.destino, e.situacao, e.tentativas,",
    "       e.entregue_em, e.motivo, d.assunto",
    "  from kravo_mat.integracao_alerta_entrega e, kravo_mat.integracao_alerta_disparo d,",
    "       kravo_mat.integracao_alerta al",
    " where d.id_disparo = e.id_disparo",
    "   and al.id_integracao_alerta = d.id_integracao_alerta",
    " order by d.disparado_em desc, e.id_entrega",
    " fetch first 500 rows only",
};

const char* const kApiLines[] = {
    "select a.id_integracao_api, a.nome from kravo_mat.integracao_api a, kravo_mat.integracao_usuario u",
    " where u.id_integracao_api = a.id_integracao_api and u.username = user order by a.nome",
};

const char* const kResourceLines[] = {
    "select r.id_integracao_recurso, r.nome_recurso from kravo_mat.integracao_recurso r",
    " where r.id_integracao_api = :ID_INTEGRACAO_API order by r.nome_recurso",
};

const char* const kRuleKinds[] = {"QUEBRA", "FALHAS", "SEM SUCESSO", "PENDENTE"};

void setLines(Query& q, const auto& lines) {
    for (const char* line : lines)
        q.sql().add(line);
}

QString text(const Query& q, const char* field) {
    return QString::fromStdString(q.fieldByName(field).asString());
}

QString dateText(const Query& q, const char* field) {
    const platform::db::Field& f = q.fieldByName(field);
    if (f.isNull())
        return {};
    const platform::db::DateTime::Parts p = f.asDateTime().parts();
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                             p.second);
}

}  // namespace

AlertsWindow::AlertsWindow() {
    setObjectName("F_Alertas");
    setWindowTitle("Console de Integração - Alertas");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1100, 700);
    setLines(Q_Regras, kRuleLines);
    setLines(Q_Entregas, kDeliveryLines);
    setLines(Q_Apis, kApiLines);
    setLines(Q_Recursos, kResourceLines);
    createLayout();
    translateCaptions();
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    QObject::connect(f5, &QShortcut::activated, this, [this] { refresh(); });
}

void AlertsWindow::createLayout() {
    using platform::ui::SpeedButton;
    B_Novo = new SpeedButton(toolStrip_.ToolBar1, "B_Novo", "&Novo");
    B_Salvar = new SpeedButton(toolStrip_.ToolBar1, "B_Salvar", "Sal&var");
    B_Excluir = new SpeedButton(toolStrip_.ToolBar1, "B_Excluir", "E&xcluir");
    B_Atualizar = new SpeedButton(toolStrip_.ToolBar1, "B_Atualizar", "&Atualizar");
    B_Novo->setGlyph(QStyle::SP_FileIcon);
    B_Salvar->setGlyph(QStyle::SP_DialogSaveButton);
    B_Excluir->setGlyph(QStyle::SP_TrashIcon);
    B_Atualizar->setGlyph(QStyle::SP_BrowserReload);
    toolStrip_.addSeparator("ToolButton1", 8);
    for (SpeedButton* b : {B_Novo, B_Salvar, B_Excluir, B_Atualizar})
        toolStrip_.add(b);
    B_Novo->onClick = [this] { B_NovoClick(); };
    B_Salvar->onClick = [this] { B_SalvarClick(); };
    B_Excluir->onClick = [this] { B_ExcluirClick(); };
    B_Atualizar->onClick = [this] { refresh(); };

    QWidget* area = clientArea();
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(6, 4, 6, 4);
    const QFont listFont("Verdana", 8);
    lbRegras = new QLabel("Regras", area);
    lbRegras->setObjectName("lbRegras");
    lbRegras->setStyleSheet("font-weight: bold;");
    ruleList = new QTreeWidget(area);
    ruleList->setObjectName("ruleList");
    ruleList->setRootIsDecorated(false);
    ruleList->setUniformRowHeights(true);
    ruleList->setFont(listFont);
    QObject::connect(ruleList, &QTreeWidget::currentItemChanged, this, [this] { showRule(); });

    auto* editor = new QWidget(area);
    auto* columns = new QHBoxLayout(editor);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto labelled = [&](QFormLayout* form, const char* name, const char* caption, QWidget* field) {
        auto* label = new QLabel(caption, editor);
        label->setObjectName(name);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    cbApi = new QComboBox(editor);
    cbApi->setObjectName("cbApi");
    cbRecurso = new QComboBox(editor);
    cbRecurso->setObjectName("cbRecurso");
    edNome = new QLineEdit(editor);
    edNome->setObjectName("edNome");
    edNome->setMaxLength(100);
    cbTipo = new QComboBox(editor);
    cbTipo->setObjectName("cbTipo");
    for (const char* kind : kRuleKinds)
        cbTipo->addItem(kind, QString(kind));
    edQuantidade = new QSpinBox(editor);
    edQuantidade->setObjectName("edQuantidade");
    edQuantidade->setRange(1, 1000000);
    edMinutos = new QSpinBox(editor);
    edMinutos->setObjectName("edMinutos");
    edMinutos->setRange(1, 5256000);
    edSilencio = new QSpinBox(editor);
    edSilencio->setObjectName("edSilencio");
    edSilencio->setRange(1, 525600);
    edEmails = new QLineEdit(editor);
    edEmails->setObjectName("edEmails");
    edEmails->setMaxLength(2000);
    edWebhook = new QLineEdit(editor);
    edWebhook->setObjectName("edWebhook");
    edWebhook->setMaxLength(400);
    edSegredo = new QLineEdit(editor);
    edSegredo->setObjectName("edSegredo");
    edSegredo->setEchoMode(QLineEdit::Password);
    edSegredo->setMaxLength(200);
    ckAtivo = new QCheckBox("Ativo", editor);
    ckAtivo->setObjectName("ckAtivo");
    labelled(left, "lbApi", "API", cbApi);
    labelled(left, "lbRecurso", "Recurso", cbRecurso);
    labelled(left, "lbNome", "Nome", edNome);
    labelled(left, "lbTipo", "Tipo", cbTipo);
    labelled(left, "lbQuantidade", "Falhas", edQuantidade);
    labelled(left, "lbMinutos", "Minutos", edMinutos);
    labelled(right, "lbSilencio", "Silêncio (min.)", edSilencio);
    labelled(right, "lbEmails", "E-mails", edEmails);
    labelled(right, "lbWebhook", "Webhook (https)", edWebhook);
    labelled(right, "lbSegredo", "Segredo do webhook", edSegredo);
    right->addRow(QString(), ckAtivo);
    QObject::connect(cbApi, &QComboBox::currentIndexChanged, this, [this] { fillResources(); });

    lbEntregas = new QLabel("Entregas", area);
    lbEntregas->setObjectName("lbEntregas");
    lbEntregas->setStyleSheet("font-weight: bold;");
    deliveryList = new QTreeWidget(area);
    deliveryList->setObjectName("deliveryList");
    deliveryList->setRootIsDecorated(false);
    deliveryList->setUniformRowHeights(true);
    deliveryList->setFont(listFont);
    layout->addWidget(lbRegras);
    layout->addWidget(ruleList, 2);
    layout->addWidget(editor);
    layout->addWidget(lbEntregas);
    layout->addWidget(deliveryList, 3);
}

void AlertsWindow::translateCaptions() {
    using Texts = platform::ui::TranslationComponent::Texts;
    const std::pair<const char*, Texts> captions[] = {
        {"F_Alertas",
         {"Console de Integração - Alertas", "Consola de Integración - Alertas",
          "Integration Console - Alerts"}},
        {"B_Novo", {"&Novo", "&Nuevo", "&New"}},
        {"B_Salvar", {"Sal&var", "&Guardar", "Sa&ve"}},
        {"B_Excluir", {"E&xcluir", "E&liminar", "&Delete"}},
        {"B_Atualizar", {"&Atualizar", "&Actualizar", "&Refresh"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
        {"lbRegras", {"Regras", "Reglas", "Rules"}},
        {"lbEntregas", {"Entregas", "Entregas", "Deliveries"}},
        {"lbApi", {"API", "API", "API"}},
        {"lbRecurso", {"Recurso", "Recurso", "Resource"}},
        {"lbNome", {"Nome", "Nombre", "Name"}},
        {"lbTipo", {"Tipo", "Tipo", "Kind"}},
        {"lbQuantidade", {"Falhas", "Fallos", "Failures"}},
        {"lbMinutos", {"Minutos", "Minutos", "Minutes"}},
        {"lbSilencio", {"Silêncio (min.)", "Silencio (min.)", "Quiet period (min.)"}},
        {"lbEmails", {"E-mails", "Correos", "E-mails"}},
        {"lbWebhook", {"Webhook (https)", "Webhook (https)", "Webhook (https)"}},
        {"lbSegredo", {"Segredo do webhook", "Secreto del webhook", "Webhook secret"}},
        {"ckAtivo", {"Ativo", "Activo", "Active"}},
    };
    for (const auto& [component, texts] : captions)
        siLang_Alertas.setCaption(component, texts);
    siLang_Alertas.setHint("B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"});
    siLang_Alertas.setHint("B_Atualizar", {"Lê as regras e as entregas novamente (F5)",
                                           "Lee las reglas y las entregas de nuevo (F5)",
                                           "Reads the rules and the deliveries again (F5)"});
    siLang_Alertas.setItems(
        "cbTipo",
        {{{"Job parado", "Falhas num intervalo", "Sem sucesso por um tempo", "Falha pendente por um tempo"},
          {"Job detenido", "Fallos en un intervalo", "Sin éxito durante un tiempo",
           "Fallo pendiente durante un tiempo"},
          {"Job stopped", "Failures within an interval", "No success for a while",
           "Failure pending for a while"}}});
    const std::pair<const char*, Texts> strings[] = {
        {"API", {"API", "API", "API"}},
        {"Recurso", {"Recurso", "Recurso", "Resource"}},
        {"Nome", {"Nome", "Nombre", "Name"}},
        {"Tipo", {"Tipo", "Tipo", "Kind"}},
        {"Limite", {"Falhas", "Fallos", "Failures"}},
        {"Minutos", {"Minutos", "Minutos", "Minutes"}},
        {"Silencio", {"Silêncio (min.)", "Silencio (min.)", "Quiet (min.)"}},
        {"Emails", {"E-mails", "Correos", "E-mails"}},
        {"Webhook", {"Webhook", "Webhook", "Webhook"}},
        {"Segredo", {"Segredo", "Secreto", "Secret"}},
        {"Ativo", {"Ativo", "Activo", "Active"}},
        {"Definido", {"definido", "definido", "set"}},
        {"Sim", {"Sim", "Sí", "Yes"}},
        {"Nao", {"Não", "No", "No"}},
        {"TodaApi", {"(toda a API)", "(toda la API)", "(the whole API)"}},
        {"SegredoMantido",
         {"(definido: em branco o mantém)", "(definido: en blanco se mantiene)",
          "(set: left blank it stays)"}},
        {"DisparadoEm", {"Disparado em", "Disparado el", "Fired at"}},
        {"Alerta", {"Alerta", "Alerta", "Alert"}},
        {"Ocorrencias", {"Ocorrências", "Ocurrencias", "Occurrences"}},
        {"Canal", {"Canal", "Canal", "Channel"}},
        {"Destino", {"Destino", "Destino", "Recipient"}},
        {"Situacao", {"Situação", "Situación", "State"}},
        {"Tentativas", {"Tentativas", "Intentos", "Attempts"}},
        {"EntregueEm", {"Entregue em", "Entregado el", "Delivered at"}},
        {"Motivo", {"Motivo", "Motivo", "Reason"}},
        {"Assunto", {"Assunto", "Asunto", "Subject"}},
        {"PENDENTE", {"Pendente", "Pendiente", "Pending"}},
        {"ENTREGUE", {"Entregue", "Entregado", "Delivered"}},
        {"FALHOU", {"Falhou", "Falló", "Failed"}},
        {"QUEBRA", {"Job parado", "Job detenido", "Job stopped"}},
        {"FALHAS", {"Falhas", "Fallos", "Failures"}},
        {"SEM SUCESSO", {"Sem sucesso", "Sin éxito", "No success"}},
        {"PENDENTE_REGRA", {"Falha pendente", "Fallo pendiente", "Pending failure"}},
        {"ConfirmaExclusao",
         {"Excluir a regra de alerta selecionada?", "¿Eliminar la regla de alerta seleccionada?",
          "Delete the selected alert rule?"}},
        {"NaoAlterada",
         {"A regra de alerta não foi gravada: ela não existe mais, ou você não administra a sua API.",
          "La regla de alerta no se grabó: ya no existe, o usted no administra su API.",
          "The alert rule was not saved: it no longer exists, or you do not administer its API."}},
        {"EscolhaApi", {"Escolha a API da regra.", "Elija la API de la regla.", "Choose the rule's API."}},
    };
    for (const auto& [id, texts] : strings)
        siLang_Alertas.setString(id, texts);
    siLang_Alertas.onTranslate([this](int) {
        if (Q_Regras.active())
            refresh();
    });
    if (DataModule_Library)
        siLang_Alertas.bind(DataModule_Library->siLangDispatcher_Main);
}

QString AlertsWindow::localText(const char* id) const {
    return QString::fromStdString(siLang_Alertas.string(id));
}

void AlertsWindow::refresh() {
    const double chosen = ruleId_;
    Q_Apis.close();
    Q_Apis.open();
    const QSignalBlocker blockApis(cbApi);
    cbApi->clear();
    for (Q_Apis.first(); !Q_Apis.eof(); Q_Apis.next())
        cbApi->addItem(text(Q_Apis, "NOME"), Q_Apis.fieldByName("ID_INTEGRACAO_API").asFloat());
    Q_Apis.close();
    fillRules();
    fillDeliveries();
    for (int i = 0; i < ruleList->topLevelItemCount(); ++i)
        if (ruleList->topLevelItem(i)->data(0, Qt::UserRole).toDouble() == chosen)
            ruleList->setCurrentItem(ruleList->topLevelItem(i));
    if (!ruleList->currentItem()) {
        ruleId_ = 0;
        showRule();
    }
}

void AlertsWindow::fillRules() {
    const QSignalBlocker block(ruleList);
    ruleList->clear();
    ruleList->setHeaderLabels({localText("API"), localText("Recurso"), localText("Nome"), localText("Tipo"),
                               localText("Limite"), localText("Minutos"), localText("Silencio"),
                               localText("Emails"), localText("Webhook"), localText("Segredo"),
                               localText("Ativo")});
    Q_Regras.close();
    Q_Regras.open();
    for (Q_Regras.first(); !Q_Regras.eof(); Q_Regras.next()) {
        auto* item = new QTreeWidgetItem(ruleList);
        const std::string kind = Q_Regras.fieldByName("TIPO").asString();
        item->setData(0, Qt::UserRole, Q_Regras.fieldByName("ID_INTEGRACAO_ALERTA").asFloat());
        item->setText(0, text(Q_Regras, "NOME_API"));
        item->setText(1, Q_Regras.fieldByName("ID_INTEGRACAO_RECURSO").isNull()
                             ? localText("TodaApi")
                             : text(Q_Regras, "NOME_RECURSO"));
        item->setText(2, text(Q_Regras, "NOME"));
        item->setText(3, localText(kind == "PENDENTE" ? "PENDENTE_REGRA" : kind.c_str()));
        item->setText(4, text(Q_Regras, "QUANTIDADE"));
        item->setText(5, text(Q_Regras, "MINUTOS"));
        item->setText(6, text(Q_Regras, "SILENCIO_MINUTOS"));
        item->setText(7, text(Q_Regras, "EMAILS"));
        item->setText(8, text(Q_Regras, "WEBHOOK_URL"));
        item->setText(
            9, Q_Regras.fieldByName("SEGREDO_DEFINIDO").asBoolean() ? localText("Definido") : QString());
        item->setText(10, localText(Q_Regras.fieldByName("ATIVO").asFloat() == 1 ? "Sim" : "Nao"));
    }
    const int widths[] = {110, 140, 170, 110, 60, 60, 90, 220, 220, 70};
    for (int column = 0; column < 10; ++column)
        ruleList->header()->resizeSection(column, widths[column]);
}

void AlertsWindow::fillDeliveries() {
    deliveryList->clear();
    deliveryList->setHeaderLabels({localText("DisparadoEm"), localText("Alerta"), localText("Ocorrencias"),
                                   localText("Canal"), localText("Destino"), localText("Situacao"),
                                   localText("Tentativas"), localText("EntregueEm"), localText("Motivo"),
                                   localText("Assunto")});
    Q_Entregas.close();
    Q_Entregas.open();
    for (Q_Entregas.first(); !Q_Entregas.eof(); Q_Entregas.next()) {
        auto* item = new QTreeWidgetItem(deliveryList);
        const std::string state = Q_Entregas.fieldByName("SITUACAO").asString();
        item->setText(0, dateText(Q_Entregas, "DISPARADO_EM"));
        item->setText(1, text(Q_Entregas, "NOME"));
        item->setText(2, text(Q_Entregas, "QUANTIDADE"));
        item->setText(3, text(Q_Entregas, "CANAL"));
        item->setText(4, text(Q_Entregas, "DESTINO").section('?', 0, 0));
        item->setText(5, localText(state.c_str()));
        item->setText(6, text(Q_Entregas, "TENTATIVAS"));
        item->setText(7, dateText(Q_Entregas, "ENTREGUE_EM"));
        item->setText(8, text(Q_Entregas, "MOTIVO"));
        item->setToolTip(8, text(Q_Entregas, "MOTIVO"));
        item->setText(9, text(Q_Entregas, "ASSUNTO"));
        if (state != "ENTREGUE")
            for (int column = 0; column < deliveryList->columnCount(); ++column)
                item->setBackground(column, state == "FALHOU" ? kDeliveryFailed : kDeliveryPending);
    }
    Q_Entregas.close();
    const int widths[] = {130, 170, 80, 70, 220, 80, 70, 130, 260};
    for (int column = 0; column < 9; ++column)
        deliveryList->header()->resizeSection(column, widths[column]);
}

void AlertsWindow::fillResources() {
    const QSignalBlocker block(cbRecurso);
    cbRecurso->clear();
    cbRecurso->addItem(localText("TodaApi"), QVariant());
    if (cbApi->currentIndex() < 0)
        return;
    Q_Recursos.close();
    Q_Recursos.paramByName("ID_INTEGRACAO_API").setFloat(cbApi->currentData().toDouble());
    Q_Recursos.open();
    for (Q_Recursos.first(); !Q_Recursos.eof(); Q_Recursos.next())
        cbRecurso->addItem(text(Q_Recursos, "NOME_RECURSO"),
                           Q_Recursos.fieldByName("ID_INTEGRACAO_RECURSO").asFloat());
    Q_Recursos.close();
}

void AlertsWindow::showRule() {
    const QTreeWidgetItem* item = ruleList->currentItem();
    edSegredo->clear();
    if (!item ||
        !Q_Regras.locate("ID_INTEGRACAO_ALERTA", {Variant(item->data(0, Qt::UserRole).toDouble())})) {
        ruleId_ = 0;
        edNome->clear();
        edEmails->clear();
        edWebhook->clear();
        edSegredo->setPlaceholderText({});
        edQuantidade->setValue(3);
        edMinutos->setValue(10);
        edSilencio->setValue(60);
        ckAtivo->setChecked(true);
        fillResources();
        return;
    }
    ruleId_ = Q_Regras.fieldByName("ID_INTEGRACAO_ALERTA").asFloat();
    cbApi->setCurrentIndex(cbApi->findData(Q_Regras.fieldByName("ID_INTEGRACAO_API").asFloat()));
    fillResources();
    const platform::db::Field& resource = Q_Regras.fieldByName("ID_INTEGRACAO_RECURSO");
    cbRecurso->setCurrentIndex(resource.isNull() ? 0 : std::max(0, cbRecurso->findData(resource.asFloat())));
    edNome->setText(text(Q_Regras, "NOME"));
    cbTipo->setCurrentIndex(cbTipo->findData(text(Q_Regras, "TIPO")));
    edQuantidade->setValue(
        Q_Regras.fieldByName("QUANTIDADE").isNull() ? 1 : Q_Regras.fieldByName("QUANTIDADE").asInteger());
    edMinutos->setValue(
        Q_Regras.fieldByName("MINUTOS").isNull() ? 60 : Q_Regras.fieldByName("MINUTOS").asInteger());
    edSilencio->setValue(Q_Regras.fieldByName("SILENCIO_MINUTOS").asInteger());
    edEmails->setText(text(Q_Regras, "EMAILS"));
    edWebhook->setText(text(Q_Regras, "WEBHOOK_URL"));
    edSegredo->setPlaceholderText(
        Q_Regras.fieldByName("SEGREDO_DEFINIDO").asBoolean() ? localText("SegredoMantido") : QString());
    ckAtivo->setChecked(Q_Regras.fieldByName("ATIVO").asFloat() == 1);
}

void AlertsWindow::B_NovoClick() {
    ruleList->setCurrentItem(nullptr);
    ruleId_ = 0;
    showRule();
    edNome->setFocus(Qt::OtherFocusReason);
}

void AlertsWindow::writeRule(Query& q) const {
    const std::string kind = cbTipo->currentData().toString().toStdString();
    q.paramByName("ID_INTEGRACAO_API").setFloat(cbApi->currentData().toDouble());
    if (cbRecurso->currentIndex() > 0)
        q.paramByName("ID_INTEGRACAO_RECURSO").setFloat(cbRecurso->currentData().toDouble());
    else
        q.paramByName("ID_INTEGRACAO_RECURSO").setNull(platform::db::ParamType::Float);
    q.paramByName("NOME").setString(edNome->text().toStdString());
    q.paramByName("TIPO").setString(kind);
    if (kind == "FALHAS")
        q.paramByName("QUANTIDADE").setFloat(edQuantidade->value());
    else
        q.paramByName("QUANTIDADE").setNull(platform::db::ParamType::Float);
    if (kind == "QUEBRA")
        q.paramByName("MINUTOS").setNull(platform::db::ParamType::Float);
    else
        q.paramByName("MINUTOS").setFloat(edMinutos->value());
    q.paramByName("SILENCIO_MINUTOS").setFloat(edSilencio->value());
    q.paramByName("EMAILS").setString(edEmails->text().trimmed().toStdString());
    q.paramByName("WEBHOOK_URL").setString(edWebhook->text().trimmed().toStdString());
    q.paramByName("ATIVO").setFloat(ckAtivo->isChecked() ? 1 : 0);
}

void AlertsWindow::B_SalvarClick() {
    if (cbApi->currentIndex() < 0) {
        platform::ui::showWarning(siLang_Alertas.string("EscolhaApi"));
        return;
    }
    Query q("Data_Base");
    const std::string secret = edSegredo->text().toStdString();
    platform::db::Database& db = platform::db::Database::byAlias("Data_Base");
    db.startTransaction();
    try {
        if (ruleId_ == 0) {
            q.sql().setText(
                "insert into kravo_mat.integracao_alerta (id_integracao_alerta, id_integracao_api, "
                "id_integracao_recurso, nome, tipo, quantidade, minutos, silencio_minutos, emails, "
                "webhook_url, "
                "webhook_segredo, ativo) values (null, "
                ":ID_INTEGRACAO_API, "
                ":ID_INTEGRACAO_RECURSO, :NOME, :TIPO, :QUANTIDADE, :MINUTOS, :SILENCIO_MINUTOS, :EMAILS, "
                ":WEBHOOK_URL, :SEGREDO, :ATIVO) returning id_integracao_alerta");
            q.paramByName("SEGREDO").setString(secret);
            writeRule(q);
            q.open();
            ruleId_ = q.fieldByName("ID_INTEGRACAO_ALERTA").asFloat();
            q.close();
        } else {
            q.sql().setText(
                "update kravo_mat.integracao_alerta set id_integracao_api = :ID_INTEGRACAO_API, "
                "id_integracao_recurso = :ID_INTEGRACAO_RECURSO, nome = :NOME, tipo = :TIPO, quantidade = "
                ":QUANTIDADE, minutos = :MINUTOS, silencio_minutos = :SILENCIO_MINUTOS, emails = :EMAILS, "
                "webhook_url = :WEBHOOK_URL, ativo = :ATIVO where id_integracao_alerta = :ID");
            writeRule(q);
            q.paramByName("ID").setFloat(ruleId_);
            q.execSql();
            if (q.rowsAffected() != 1)
                throw std::runtime_error(siLang_Alertas.string("NaoAlterada"));
            // Written only when typed: the secret is never read back.
            if (!secret.empty()) {
                Query s("Data_Base");
                s.sql().setText(
                    "update kravo_mat.integracao_alerta set webhook_segredo = :SEGREDO where "
                    "id_integracao_alerta = :ID");
                s.paramByName("SEGREDO").setString(secret);
                s.paramByName("ID").setFloat(ruleId_);
                s.execSql();
            }
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    edSegredo->clear();
    refresh();
}

void AlertsWindow::B_ExcluirClick() {
    if (ruleId_ == 0 ||
        platform::ui::confirm(siLang_Alertas.string("ConfirmaExclusao")) != platform::ui::ModalResult::Yes)
        return;
    Query q("Data_Base");
    q.sql().setText("delete from kravo_mat.integracao_alerta where id_integracao_alerta = :ID");
    q.paramByName("ID").setFloat(ruleId_);
    q.execSql();
    if (q.rowsAffected() != 1)
        throw std::runtime_error(siLang_Alertas.string("NaoAlterada"));
    ruleId_ = 0;
    refresh();
}
