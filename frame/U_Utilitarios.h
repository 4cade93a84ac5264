#pragma once

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/values/DateTime.h"
#include "platform/values/Variant.h"

// Routines the module's windows and its API client share, free of Qt (the two that need it are in
// frame/CompanyIdentity.h). Those that run SQL use a query of their own on "Data_Base", freed before
// they return.

platform::db::DateTime DataHoraServidor();
platform::db::Variant EmpresaAtual();
platform::db::Variant BuscaCampo(const std::string& table, const std::string& column,
                                 const std::string& keyColumn, const std::string& condition,
                                 const platform::db::Variant& keyValue);
bool RegistroAlterado(const platform::db::Query* query);
void AlternaBlocoSQL(platform::db::Query& query, const std::vector<std::string>& blockNames, bool activate);
std::string SubstituiTudo(const std::string& source, const std::string& sought,
                          const std::string& replacement);
bool UtilizaIntegApiQuillory(const platform::db::Query& configuration);
int ModoOperacaoIntegracao(const platform::db::Query& configuration);
platform::db::Variant IIf(const platform::db::Variant& condition, const platform::db::Variant& ifTrue,
                          const platform::db::Variant& ifFalse);
