// Writes the carcass-weighing document of one slaughter lot with 100,000 weighings in the readable
// layout, against nlohmann's own indented dump and RapidJSON's PrettyWriter (indent 2) of the same
// values, and prints the ratios of ours to the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>

#include "bench/ReadableLayoutBenchmarks.h"

namespace {

using platform::json::Json;

constexpr int kWeighings = 100'000;

// Derives each value from the index, so every run writes the same document. Index 50, for example,
// gives carcaca1 26, carcaca2 1, peso1 132.5, peso2 136, origem "M" and terminal BALANCA-03.
Json makeWeighing(int index) {
    Json weighing = Json::object();
    weighing["id_carcaca_pesagem"] = 7'000'000 + index;
    weighing["id_classificacao_pesagem"] = 1 + index % 4;
    weighing["carcaca1"] = index / 2 + 1;
    weighing["carcaca2"] = index % 2 + 1;
    // Quarter steps are exact in a double, while most multiples of 0.35 are not, so the writers
    // meet both kinds of fraction.
    weighing["peso1"] = 120.0 + (index % 900) * 0.25;
    weighing["peso2"] = 118.5 + (index % 700) * 0.35;
    weighing["id_qualidade_carcaca"] = 1 + index % 3;
    weighing["id_tipificacao_gado"] = 1 + index % 6;
    weighing["id_lote_abate"] = 48213;
    weighing["id_especie_gado"] = 1;
    weighing["id_tipificacao_carcaca"] = 1 + index % 5;
    weighing["id_endereco_almoxarifado"] = 310;
    weighing["origem"] = index % 10 == 0 ? "M" : "B";
    weighing["modificado"] = "N";
    weighing["tara"] = 2.35;
    // The key is left out, not set to null, in the other 49 of every 50 weighings: 2,000 of the
    // 100,000 carry it.
    if (index % 50 == 0) {
        weighing["id_ocorrencia_abate"] = 4;
    }
    weighing["nome_terminal"] = "BALANCA-0" + std::to_string(1 + index % 3);
    return weighing;
}

Json makeLotWeighingDocument() {
    Json weighings = Json::array();
    for (int index = 0; index < kWeighings; ++index) {
        weighings.push_back(makeWeighing(index));
    }
    Json document = Json::object();
    document["cnpj"] = Json::array({Json{{"cnpj", "12345678000190"}}});
    document["lote_abate"] = Json::array({Json{{"id_ordem_compra_integracao", 981245},
                                               {"id_lote_abate", 48213},
                                               {"data_encerramento", "2024-03-25 14:30:00"},
                                               {"usuario_encerramento", "OPERADOR"}}});
    // Moved, since a copy would duplicate 100,000 objects; weighings is not read again.
    document["carcaca_pesagem"] = std::move(weighings);
    return document;
}

// The program's work; main reports what escapes it.
int run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The registered benchmarks hold a reference to this document, so it has to outlive
    // RunSpecifiedBenchmarks.
    const Json document = makeLotWeighingDocument();
    registerReadableLayoutBenchmarks(document);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pairs of times are collected while the benchmarks run; printed earlier, the ratios would
    // read "not measured".
    printReadableLayoutRatio();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
