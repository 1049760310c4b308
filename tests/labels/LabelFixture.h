#pragma once

#include "PrinterCapture.h"
#include "TEtiqueta.h"
#include "TestDatabase.h"

#include <QString>

namespace norix::test {

// One box of the label tests' plant (order 500, item 600, layout 30, lot 42, product 101) for the
// printer at `impressora`.
labels::TEtiqueta CaixaDaPlanta(const QString& impressora);

// A plant with one company and three products, layouts written by the test, the terminal's
// settings in a private file, and a loopback TCP printer.
class LabelFixture : public DatabaseTest {
protected:
    void SetUp() override;

    // The company (the session's) and the three products, on another database too.
    static void empresaEProdutos(db::Database& em);
    void layout(int id, const QString& sql, const QString& t203 = {}, const QString& t300 = {},
                const QString& t600 = {}, int novo = 1, int ativo = 1);
    static void layoutEm(db::Database& em, int id, const QString& sql, const QString& t203 = {},
                         const QString& t300 = {}, const QString& t600 = {}, int novo = 1, int ativo = 1);
    // A record (line) of a record/field layout, and a field of a record.
    void registro(int layout, int id, int ordem, bool fixo);
    void campo(int registro, int ordem, const QString& tipo, const QString& conteudo, int tamanho = 0,
               const QString& formato = {}, bool apara = false);
    void setting(const QString& key, const QVariant& value);

    QString folder;  // private to the test
    tools::PrinterCapture printer;
};

}  // namespace norix::test
