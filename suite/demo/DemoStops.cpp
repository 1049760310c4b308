/*
 * Turns stop control on for company 1 and fills the stop catalogue from the fixed table below,
 * writing each category and then its motives through the caller's connection. Motive ids run on
 * across categories instead of restarting, so they stay unique in CATEGORIA_PARADA_MOTIVO.
 */
#include "DemoStops.h"

namespace norix::suite {

namespace {

struct Categoria {
    int id;
    const char* descricao;
    std::initializer_list<const char*> motivos;
};

// Category ids are written as given, while a motive's id is its position in the whole table: the
// first LIMPEZA motive gets 8, after four MANUTENÇÃO and three FALTA DE MATERIAL motives.
const Categoria kCategorias[] = {
    {1, "MANUTENÇÃO", {"QUEBRA DE EQUIPAMENTO", "TROCA DE FACA", "AJUSTE DA BALANÇA", "FALHA DA IMPRESSORA"}},
    {2, "FALTA DE MATERIAL", {"FALTA DE CAIXA", "FALTA DE ETIQUETA", "FALTA DE MATÉRIA-PRIMA"}},
    {3, "LIMPEZA", {"HIGIENIZAÇÃO PROGRAMADA", "LIMPEZA DA LINHA"}},
    {4, "PESSOAL", {"INTERVALO", "REFEIÇÃO", "TROCA DE TURNO", "TREINAMENTO"}},
    {5, "QUALIDADE", {"INSPEÇÃO DO SIF", "PRODUTO RETIDO"}},
};

}  // namespace

void createStopControl(db::Database& database) {
    database.execute(
        QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_CONTROLE_PARADAS = 1, "
                       "TEMPO_OCIOSO_CTRL_PARADAS = 10 WHERE CODIGO_EMPRESA = 1"));
    // One counter for all categories, pre-incremented, so motives are numbered 1 to 15 in table
    // order.
    int idMotivo = 0;
    for (const Categoria& categoria : kCategorias) {
        // A category is inserted before its motives, which refer to it by ID_CATEGORIA_PARADA. The
        // texts are UTF-8 literals with accents, hence fromUtf8.
        database.execute(
            QStringLiteral("INSERT INTO NORIX_PCP.CATEGORIA_PARADA (ID_CATEGORIA_PARADA, DESCRICAO) "
                           "VALUES (:id, :descricao)"),
            {{QStringLiteral("id"), categoria.id},
             {QStringLiteral("descricao"), QString::fromUtf8(categoria.descricao)}});
        for (const char* motivo : categoria.motivos)
            database.execute(QStringLiteral("INSERT INTO NORIX_PCP.CATEGORIA_PARADA_MOTIVO "
                                            "(ID_CATEGORIA_PARADA_MOTIVO, ID_CATEGORIA_PARADA, DESCRICAO) "
                                            "VALUES (:id, :categoria, :descricao)"),
                             {{QStringLiteral("id"), ++idMotivo},
                              {QStringLiteral("categoria"), categoria.id},
                              {QStringLiteral("descricao"), QString::fromUtf8(motivo)}});
    }
}

}  // namespace norix::suite
