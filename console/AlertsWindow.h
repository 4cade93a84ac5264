#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/language/Language.h"
#include "platform/ui/Controls.h"

// "Alertas": the alert rules of the APIs the user has a row for, the rule chosen in an editor below
// them, and the newest deliveries of their alerts with their state and reason. The database decides
// who may write a rule (administrators of its API) and says why it refuses. A webhook's secret is
// written here and never read back: the editor says only whether the rule has one.
class AlertsWindow : public TF_Single_Form5 {
  public:
    // How many of the newest deliveries the window lists.
    static constexpr int kDeliveriesShown = 500;

    AlertsWindow();

    // Reads the rules and the deliveries again, keeping the rule chosen (F5).
    void refresh();
    void B_NovoClick();
    void B_SalvarClick();
    void B_ExcluirClick();

    platform::db::Query Q_Regras{"Data_Base"};
    platform::db::Query Q_Entregas{"Data_Base"};
    platform::db::Query Q_Apis{"Data_Base"};
    platform::db::Query Q_Recursos{"Data_Base"};
    platform::ui::SpeedButton *B_Novo, *B_Salvar, *B_Excluir, *B_Atualizar;
    QTreeWidget* ruleList;
    QTreeWidget* deliveryList;
    QLabel *lbRegras, *lbEntregas;
    QComboBox *cbApi, *cbRecurso, *cbTipo;
    QLineEdit *edNome, *edEmails, *edWebhook, *edSegredo;
    QSpinBox *edQuantidade, *edMinutos, *edSilencio;
    QCheckBox* ckAtivo;
    platform::ui::TranslationComponent siLang_Alertas{this};

  private:
    void createLayout();
    void translateCaptions();
    void fillRules();
    void fillDeliveries();
    void fillResources();
    void showRule();
    void writeRule(platform::db::Query& q) const;
    QString localText(const char* id) const;

    double ruleId_ = 0;  // the rule in the editor; 0 for a new one
};
