#pragma once

#include <QString>
#include <QStringList>

namespace norix::test {

// Qt messages that a test announces before provoking them; any other warning fails the test.
void expectMessage(const QString& fragment);
void clearExpectedMessages();
bool isExpectedMessage(const QString& message);

// A fresh, private folder for the running test (removed when the process ends).
QString temporaryFolder();

}  // namespace norix::test
