#pragma once

#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"

// Routines the module's windows and its API client share, free of Qt (the two that need it are in
// frame/CompanyIdentity.h). Those that run SQL use a query of their own on "Data_Base", freed before
// they return.

platform::db::DateTime DataHoraServidor();
platform::db::Variant EmpresaAtual();
platform::db::Variant BuscaCampo(const std::string& tabela, const std::string& campo,
                                 const std::string& campoChave, const std::string& condicao,
                                 const platform::db::Variant& chave);
bool RegistroAlterado(const platform::db::Query* query);
void AlternaBlocoSQL(platform::db::Query& query, const std::vector<std::string>& blocos, bool ativar);
std::string SubstituiTudo(const std::string& texto, const std::string& procurado,
                          const std::string& substituto);
bool UtilizaIntegApiQuillory(const platform::db::Query& configuracao);
int ModoOperacaoIntegracao(const platform::db::Query& configuracao);
platform::db::Variant IIf(const platform::db::Variant& condicao, const platform::db::Variant& seVerdadeiro,
                          const platform::db::Variant& seFalso);
