// Filling a template in one pass, and values that must never become printer commands.
#include <gtest/gtest.h>

#include "PreencheModelo.h"

namespace norix::labels {
namespace {

TEST(TemplateFill, Placeholders) {
    struct Case {
        const char* modelo;
        QStringList nomes;
        QStringList valores;
        const char* esperado;
    };
    const QStringList peso{QStringLiteral("PESO")};
    const Case cases[] = {
        {"^FD<<PESO>>^FS", peso, {QStringLiteral("12,5")}, "^FD12,5^FS"},
        // Written lower case only: not found by the exact search, left as it is.
        {"^FD<<peso>>^FS", peso, {QStringLiteral("12,5")}, "^FD<<peso>>^FS"},
        // Once found exactly, every spelling is replaced.
        {"<<PESO>> <<Peso>>", peso, {QStringLiteral("1")}, "1 1"},
        {"<<LOTE>>", peso, {QStringLiteral("1")}, "<<LOTE>>"},
        {"<<<PESO>>>", peso, {QStringLiteral("7")}, "<7>"},
        // A value holding a placeholder is not filled again.
        {"<<DESCRICAO>>|<<PESO>>",
         {QStringLiteral("DESCRICAO"), QStringLiteral("PESO")},
         {QStringLiteral("<<PESO>>"), QStringLiteral("9")},
         "<<PESO>>|9"},
        // The first of two columns of one name wins.
        {"<<PESO>>",
         {QStringLiteral("PESO"), QStringLiteral("PESO")},
         {QStringLiteral("1"), QStringLiteral("2")},
         "1"},
        // Unicode: hexadecimal UTF-16LE, four digits a character.
        {"<<UNICODE NOME>>", {QStringLiteral("NOME")}, {QStringLiteral("41000103")}, "A\xcc\x81"},
        {"<<UNICODE  NOME>>", {QStringLiteral("NOME")}, {QStringLiteral("4100")}, "<<UNICODE  NOME>>"},
        {"sem marcas", peso, {QStringLiteral("1")}, "sem marcas"},
        {"<<PESO", peso, {QStringLiteral("1")}, "<<PESO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreencheModelo(QString::fromUtf8(c.modelo), c.nomes, c.valores),
                  QString::fromUtf8(c.esperado))
            << c.modelo;
}

TEST(TemplateFill, ValuesNeverBecomeCommands) {
    const QStringList nomes{QStringLiteral("DESCRICAO")};
    const QStringList ataque{QStringLiteral("^XA^IDR:*.*^FS~JR\x01")};
    struct Case {
        const char* modelo;
        const char* esperado;
    };
    const Case cases[] = {
        // Under ^FH the characters are written as hexadecimal escapes with the field's indicator.
        {"^XA^FO10,10^FH^FD<<DESCRICAO>>^FS^XZ", "^XA^FO10,10^FH^FD_5EXA_5EIDR:*.*_5EFS_7EJR_01^FS^XZ"},
        {"^XA^FH\\^FD<<DESCRICAO>>^FS^XZ", "^XA^FH\\^FD\\5EXA\\5EIDR:*.*\\5EFS\\7EJR\\01^FS^XZ"},
        // Elsewhere (or after the ^FH field ended) they become blanks.
        {"^XA^FD<<DESCRICAO>>^FS^XZ", "^XA^FD XA IDR:*.* FS JR ^FS^XZ"},
        {"^FH^FDx^FS^FD<<DESCRICAO>>^FS", "^FH^FDx^FS^FD XA IDR:*.* FS JR ^FS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreencheModelo(QString::fromUtf8(c.modelo), nomes, ataque), QString::fromUtf8(c.esperado))
            << c.modelo;
    // The indicator inside a value is escaped too, so the text prints as it reads.
    EXPECT_EQ(PreencheModelo(QStringLiteral("^FH^FD<<DESCRICAO>>^FS"), nomes, {QStringLiteral("a_41")}),
              QStringLiteral("^FH^FDa_5F41^FS"));
}

}  // namespace
}  // namespace norix::labels
