#pragma once

#include <QByteArray>
#include <QString>

// Jobs of the CUPS spooler. A queue that is stopped or not accepting jobs, a job the server
// refuses and a document it does not take completely are failures (PrinterError). A job counts as
// printed once the server handed it to its backend ("completed"); one still pending or held at
// the deadline (`printers/cupsJobTimeoutMs`) is cancelled, and is "not sent" once the cancel
// shows; any other job that did not complete is "sent but unconfirmed".
namespace norix::printing {

// Raw bytes for the printer, plain text, or a PDF document the spooler converts for its printer.
enum class JobFormat { Raw, Text, Pdf };

// The first queue whose name contains `fragment` (compared without case); empty when none.
QString findQueue(const QString& fragment);
// Whether a queue of exactly that name exists.
bool hasQueue(const QString& name);
// The default queue's name; empty when there is none.
QString defaultQueue();

// Submits one job to the named queue, waits until it completed (above) and returns its job id.
int submitJob(const QString& queue, const QByteArray& bytes, JobFormat format, const QString& title);

}  // namespace norix::printing
