#pragma once

#include <cstddef>
#include <string>

#include "platform/json/Json.h"
#include "platform/json/ReadableJsonWriter.h"

// A carcass-weighing document in the readable layout of at least `size` bytes: weighings are added a
// batch at a time until the text reaches it.
inline std::string weighingsDocument(std::size_t size, int batch) {
    using platform::json::Json;
    Json weighings = Json::array();
    Json document = Json::object();
    document["cnpj"] = Json::array({Json{{"cnpj", "12345678000190"}}});
    std::string text;
    for (int index = 0; text.size() < size;) {
        for (int i = 0; i < batch; ++i, ++index)
            weighings.push_back(
                {{"id_carcaca_pesagem", 7'000'000 + index},
                 {"data_pesagem", "2024-03-25 05:12:00"},
                 {"peso1", 120.0 + (index % 900) * 0.25},
                 {"peso2", 118.5 + (index % 700) * 0.35},
                 {"nome_terminal", "BALANCA-CARCACA-0" + std::to_string(1 + index % 3)},
                 {"usuario_pesagem", "OPERADOR.BALANCA.LINHA1"},
                 {"classificacao", "Macho inteiro - acabamento mediano"},
                 {"observacao", "Carcaça pesada na balança de carcaças da linha 1, sem ocorrência"}});
        document["carcaca_pesagem"] = weighings;
        text = platform::json::writeReadableJson(document);
    }
    return text;
}
