// Packets cut from a serial port's data between start and stop strings, however the data arrives.
#include <gtest/gtest.h>

#include "serial/ComDataPacket.h"

#include <QStringList>

using norix::serial::ComDataPacket;

namespace {

// An empty start or stop means that delimiter is not used. Setting include keeps the delimiters in
// each emitted packet.
struct PacketCase {
    const char* name;
    const char* start;
    const char* stop;
    bool include;
    const char* stream;
    QStringList packets;
};

// Data before a start is dropped, and a packet needs a closing stop or, when there is no stop, the
// next start. So '#c' at the end of '#a#b#c' is never emitted, and the stray '<x' and the final
// '>' around '<<1>><<2>>' are discarded.
const PacketCase kCases[] = {
    {"StartAndStopIncluded",
     "\x02",
     "\x03",
     true,
     "xx\x02 12.5E\x03yy\x02 13.0E\x03",
     {"\x02 12.5E\x03", "\x02 13.0E\x03"}},
    {"StartAndStopLeftOut",
     "\x02",
     "\x03",
     false,
     "\x02"
     "A\x03\x02"
     "B\x03",
     {"A", "B"}},
    {"StopOnly", "", "\r\n", false, "7891234567895\r\n123\r\n", {"7891234567895", "123"}},
    {"StartOnlyRunsToTheNextStart", "#", "", true, "#a#b#c", {"#a", "#b"}},
    {"MultiCharacterStrings", "<<", ">>", true, "<x<<1>><<2>>>", {"<<1>>", "<<2>>"}},
    {"NoStartNoPacket", "\x02", "\x03", true, "12.5E\x03 13.0\x03", {}},
};

class PacketFraming : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketFraming, SamePacketsForEveryChunkSize) {
    const PacketCase& c = GetParam();
    const QString stream = QString::fromLatin1(c.stream);
    // A new packet object is used for each chunk size, from 1 character to the whole stream, so
    // delimiters split across chunks are tried at every cut.
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        ComDataPacket packet;
        packet.setStartString(QString::fromLatin1(c.start));
        packet.setStopString(QString::fromLatin1(c.stop));
        packet.setIncludeStrings(c.include);
        QStringList received;
        QObject::connect(&packet, &ComDataPacket::packet, [&](const QString& p) { received << p; });
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            packet.feed(stream.mid(at, chunk));
        EXPECT_EQ(received, c.packets) << "chunk size " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, PacketFraming, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// With neither string set, each fed chunk is emitted as it arrived.
TEST(PacketFramingLimits, NeitherStringMakesEveryChunkAPacket) {
    ComDataPacket packet;
    QStringList received;
    QObject::connect(&packet, &ComDataPacket::packet, [&](const QString& p) { received << p; });
    packet.feed(QStringLiteral("ab"));
    packet.feed(QStringLiteral("c"));
    EXPECT_EQ(received, QStringList({"ab", "c"}));
}

TEST(PacketFramingLimits, UnendedPacketIsBounded) {
    ComDataPacket packet;
    packet.setStartString(QStringLiteral("\x02"));
    packet.setStopString(QStringLiteral("\x03"));
    packet.setMaxBufferSize(16);
    QStringList received;
    QObject::connect(&packet, &ComDataPacket::packet, [&](const QString& p) { received << p; });
    // These 101 characters exceed the 16-character limit. The following stop then closes nothing,
    // and only the packet started afterwards arrives.
    packet.feed(QStringLiteral("\x02") + QString(100, u'x'));
    packet.feed(QStringLiteral("\x03\x02ok\x03"));
    EXPECT_EQ(received, QStringList{QStringLiteral("ok")});  // the start was lost with the overflow
}

}  // namespace
