/*
 * Cuts a stream of text into packets framed by a start string, a stop string or both. `setComPort`
 * subscribes to a port's data, decoded as Latin-1, and to its reopening, which drops a
 * half-received packet. `feed` buffers the text and emits each complete packet, with its framing
 * strings or without them according to `includeStrings_`.
 */
#include "ComDataPacket.h"

namespace norix::serial {

ComDataPacket::ComDataPacket(QObject* parent) : QObject(parent) {}

void ComDataPacket::setComPort(ComPort* port) {
    // The old connections are dropped first, so switching ports never feeds from two.
    if (connection_)
        disconnect(connection_);
    if (reopened_)
        disconnect(reopened_);
    port_ = port;
    buffer_.clear();
    if (!port)
        return;
    connection_ = connect(port, &ComPort::dataReceived, this,
                          [this](const QByteArray& data) { feed(QString::fromLatin1(data)); });
    // A packet begun before the device went away never ends: the device starts over.
    reopened_ = connect(port, &ComPort::opened, this, &ComDataPacket::clear);
}

void ComDataPacket::setStartString(const QString& text) {
    start_ = text;
    buffer_.clear();
}

void ComDataPacket::setStopString(const QString& text) {
    stop_ = text;
    buffer_.clear();
}

void ComDataPacket::feed(const QString& data) {
    // Without framing strings, each non-empty chunk is a packet as it arrives.
    if (start_.isEmpty() && stop_.isEmpty()) {
        if (!data.isEmpty())
            emit packet(data);
        return;
    }
    buffer_ += data;
    for (;;) {
        qsizetype bodyStart = 0;
        if (!start_.isEmpty()) {
            const qsizetype at = buffer_.indexOf(start_);
            if (at < 0) {
                // Nothing can begin before a start string; keep what may be its first part.
                buffer_ = buffer_.right(start_.size() - 1);
                return;
            }
            buffer_.remove(0, at);
            bodyStart = start_.size();
        }
        qsizetype bodyEnd;
        qsizetype packetEnd;
        if (!stop_.isEmpty()) {
            bodyEnd = buffer_.indexOf(stop_, bodyStart);
            packetEnd = bodyEnd + stop_.size();
        } else {
            // With a start string only, a packet ends where the next start begins. The start stays
            // in the buffer, so "S12S34" with start "S" emits "12" and keeps "S34" until another
            // "S" arrives.
            bodyEnd = buffer_.indexOf(start_, bodyStart);
            packetEnd = bodyEnd;
        }
        if (bodyEnd < 0)
            break;
        const QString text =
            includeStrings_ ? buffer_.left(packetEnd) : buffer_.mid(bodyStart, bodyEnd - bodyStart);
        buffer_.remove(0, packetEnd);
        emit packet(text);
    }
    // When no packet ends, only the newest `maxBufferSize_` characters are kept.
    if (buffer_.size() > maxBufferSize_)
        buffer_ = buffer_.right(maxBufferSize_);
}

}  // namespace norix::serial
