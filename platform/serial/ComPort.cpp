/*
 * Wraps a QSerialPort and keeps the line settings apart from the open device, so a setting changed
 * while closed is used at the next open and one changed while open applies at once. open resolves
 * the port name through devicePath to a canonical character device and compares its identity with
 * the one remembered for the name. It then opens the device, takes an exclusive flock and uses
 * fstat to confirm the device number did not change in between. Failures that QSerialPort reports
 * are turned by markLost into a queued close and one lost signal. Received data goes either to
 * dataReceived listeners through dispatchReceived or to direct readAvailable calls, and on both
 * paths dropCleared removes the bytes pending at a clearBuffers.
 */
#include "ComPort.h"

#include "DeviceIdentity.h"
#include "PortNames.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSettings>

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace norix::serial {

namespace {

// StopBits::One takes the default branch; these three mappings follow the toText functions below
// case by case.
QSerialPort::StopBits toQt(StopBits bits) {
    switch (bits) {
        case StopBits::OneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case StopBits::Two:
            return QSerialPort::TwoStop;
        default:
            return QSerialPort::OneStop;
    }
}

QSerialPort::Parity toQt(Parity parity) {
    switch (parity) {
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
        default:
            return QSerialPort::NoParity;
    }
}

QSerialPort::FlowControl toQt(FlowControl flow) {
    switch (flow) {
        case FlowControl::Hardware:
            return QSerialPort::HardwareControl;
        case FlowControl::Software:
            return QSerialPort::SoftwareControl;
        default:
            return QSerialPort::NoFlowControl;
    }
}

// Compares text with toText of each candidate, ignoring case, so "even" gives Parity::Even; an
// empty or unknown text, as from a missing INI key, gives fallback.
template <typename Enum>
Enum fromText(const QString& text, std::initializer_list<Enum> values, Enum fallback) {
    for (Enum value : values)
        if (toText(value).compare(text, Qt::CaseInsensitive) == 0)
            return value;
    return fallback;
}

}  // namespace

// These strings are the INI form that storeSettings writes and fromText reads back; a file holding
// a string not listed here loads as the fallback.
QString toText(StopBits bits) {
    switch (bits) {
        case StopBits::OneAndHalf:
            return QStringLiteral("1.5");
        case StopBits::Two:
            return QStringLiteral("2");
        default:
            return QStringLiteral("1");
    }
}

QString toText(Parity parity) {
    switch (parity) {
        case Parity::Even:
            return QStringLiteral("Even");
        case Parity::Odd:
            return QStringLiteral("Odd");
        case Parity::Mark:
            return QStringLiteral("Mark");
        case Parity::Space:
            return QStringLiteral("Space");
        default:
            return QStringLiteral("None");
    }
}

QString toText(FlowControl flow) {
    switch (flow) {
        case FlowControl::Hardware:
            return QStringLiteral("Hardware");
        case FlowControl::Software:
            return QStringLiteral("Software");
        default:
            return QStringLiteral("None");
    }
}

namespace {

// The device number of a character device path (links followed), or 0.
quint64 deviceNumber(const QString& path) {
    // stat follows links, so a by-id link yields the number of the tty it points to; open takes
    // the result 0 to mean no device.
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    return st.st_rdev;
}

// Puts the configured port name in front of the reason, e.g. "COM3: in use".
QString failure(const QString& port, const QString& reason) {
    return QStringLiteral("%1: %2").arg(port, reason);
}

}  // namespace

ComPort::ComPort(QObject* parent) : QObject(parent) {
    serial_.setReadBufferSize(64 * 1024);  // unread data of a port nobody listens to stays bounded
    // Data that arrives while the event loop runs is handed on by dispatchReceived; serialError
    // decides whether an error means the device is lost.
    connect(&serial_, &QSerialPort::readyRead, this, &ComPort::dispatchReceived);
    connect(&serial_, &QSerialPort::errorOccurred, this, &ComPort::serialError);
}

ComPort::~ComPort() {
    close();
}

void ComPort::setPort(const QString& name) {
    // Setting the same name again keeps the port open and the trusted identity intact.
    if (name == settings_.port)
        return;
    close();  // another device: the open one is let go, as the port component does
    settings_.port = name;
    identity_.clear();  // the new name's device is trusted at its first open
}

// The value is stored in every case, so apply uses it at the next open; an open port is changed at
// once.
void ComPort::setBaudRate(int rate) {
    settings_.baudRate = rate;
    if (connected())
        serial_.setBaudRate(rate);
}

void ComPort::setDataBits(int bits) {
    settings_.dataBits = bits;
    if (connected())
        serial_.setDataBits(QSerialPort::DataBits(bits));
}

void ComPort::setStopBits(StopBits bits) {
    settings_.stopBits = bits;
    if (connected())
        serial_.setStopBits(toQt(bits));
}

void ComPort::setParity(Parity parity) {
    settings_.parity = parity;
    if (connected())
        serial_.setParity(toQt(parity));
}

void ComPort::setFlowControl(FlowControl flow) {
    settings_.flowControl = flow;
    if (connected())
        serial_.setFlowControl(toQt(flow));
}

// Called by open before serial_.open, so the port opens with the stored settings on the resolved
// device path instead of the configured name.
void ComPort::apply(const QString& device) {
    serial_.setPortName(device);
    serial_.setBaudRate(settings_.baudRate);
    serial_.setDataBits(QSerialPort::DataBits(settings_.dataBits));
    serial_.setStopBits(toQt(settings_.stopBits));
    serial_.setParity(toQt(settings_.parity));
    serial_.setFlowControl(toQt(settings_.flowControl));
}

void ComPort::open() {
    if (connected())
        return;
    const QString name = devicePath(settings_.port);
    if (name.isEmpty())
        throw ComPortError("no serial port name");
    // A stable name is resolved now: the device behind it may have changed since the last open.
    const QString device = QFileInfo(name).canonicalFilePath();
    // A name that resolves to nothing gives an empty canonical path, and deviceNumber of an empty
    // path is 0.
    const quint64 number = deviceNumber(device);
    if (number == 0)
        throw ComPortError(failure(settings_.port, QStringLiteral("no device")).toStdString());
    const QString identity = deviceIdentity(device);
    // An empty identity_, as after setPort, accepts any device; once an open succeeds, identity_
    // holds that device's identity and later opens refuse a different one.
    if (!identity_.isEmpty() && identity != identity_)
        throw ComPortError(
            failure(settings_.port,
                    QStringLiteral("%1 is another device (%2, not %3)").arg(device, identity, identity_))
                .toStdString());
    apply(device);
    if (!serial_.open(QIODevice::ReadWrite)) {
        const QString reason = serial_.errorString();
        // The error is cleared so that a failed open leaves no error state behind for the next
        // attempt.
        serial_.clearError();
        throw ComPortError(failure(settings_.port, reason).toStdString());
    }
    // Other programs (and our own port check) see the device as taken while it is open.
    const int fd = int(serial_.handle());
    struct stat st {};
    // With LOCK_NB a device locked by another process fails at once as "in use" instead of
    // blocking; closing before the throw keeps connected() false.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        serial_.close();
        throw ComPortError(failure(settings_.port, QStringLiteral("in use")).toStdString());
    }
    // Compares the open descriptor with the number resolved before opening, so a device swapped
    // between stat and open is refused.
    if (::fstat(fd, &st) != 0 || st.st_rdev != number) {
        serial_.close();
        throw ComPortError(
            failure(settings_.port, QStringLiteral("the device changed while opening")).toStdString());
    }
    // State is set only after every check has passed; listeners of opened then drop the data they
    // kept from before.
    device_ = device;
    deviceNumber_ = number;
    identity_ = identity;
    lost_ = false;
    failing_ = false;
    toDiscard_ = 0;
    emit opened();
}

// Resets failing_, so a queued report still pending from markLost finds it false and does nothing;
// identity_ is kept, so the next open still checks the device.
void ComPort::close() {
    if (serial_.isOpen())
        serial_.close();
    serial_.clearError();
    lost_ = false;
    failing_ = false;
    device_.clear();
    deviceNumber_ = 0;
}

// Checks in order: a poll with a zero timeout and no requested events still reports hang-up or
// error flags; then the name is resolved again, and empty or not a character device means gone;
// then a different path or number means the name now leads elsewhere. It only reports:
// DeviceSupervisor::check closes the port when the result is not empty.
QString ComPort::fault() const {
    if (!serial_.isOpen())
        return {};
    pollfd p{int(serial_.handle()), 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return QStringLiteral("the device hung up");
    const QString now = QFileInfo(devicePath(settings_.port)).canonicalFilePath();
    if (now.isEmpty() || deviceNumber(now) == 0)
        return QStringLiteral("the device is gone");
    if (now != device_ || deviceNumber(now) != deviceNumber_)
        return QStringLiteral("the name now leads to %1").arg(now);
    return {};
}

void ComPort::markLost(const QString& reason) {
    if (!serial_.isOpen() || failing_)
        return;
    // While failing_ is set, further calls return early, so only the first reason is reported.
    failing_ = true;
    // Closed after the port's own handler returns: the error may come from inside its read.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!failing_)
                return;  // opened or closed again meanwhile
            const QString port = settings_.port;
            close();
            // lost_ is set after close, which clears it, so lostDevice() stays true until the next
            // open or close.
            lost_ = true;
            failing_ = false;
            emit lost(failure(port, reason));
        },
        Qt::QueuedConnection);
}

void ComPort::serialError(QSerialPort::SerialPortError error) {
    // probing_ holds back errors raised during readAvailable's own wait, which clears them itself.
    if (error == QSerialPort::NoError || !serial_.isOpen() || probing_)
        return;
    // A resource error is a device gone; a read error counts when the device hung up (a read at
    // the end of a hung-up terminal finds nothing, again and again).
    if (error == QSerialPort::ResourceError)
        markLost(serial_.errorString());
    else if (error == QSerialPort::ReadError && !fault().isEmpty())
        markLost(fault());
}

void ComPort::clearBuffers(bool input, bool output) {
    if (!connected())
        return;
    if (output)
        serial_.clear(QSerialPort::Output);
    if (!input)
        return;
    // The input is not flushed on the device: a flush between the event loop seeing data and the
    // port reading it makes that read fail, and the port then stops reading for good. What was
    // received so far is dropped as it is read instead.
    serial_.skip(serial_.bytesAvailable());
    int held = 0;
    // FIONREAD gives the bytes still in the kernel's input queue; dropCleared removes that many
    // from later reads. If the ioctl fails, nothing is counted.
    toDiscard_ = ::ioctl(int(serial_.handle()), FIONREAD, &held) == 0 ? held : 0;
}

// Example: with toDiscard_ at 10, a 4-byte read loses all 4 and leaves 6; a later 8-byte read
// loses 6 and keeps 2.
QByteArray ComPort::dropCleared(QByteArray data) {
    const qint64 dropped = std::min<qint64>(toDiscard_, data.size());
    data.remove(0, dropped);
    toDiscard_ -= dropped;
    return data;
}

QByteArray ComPort::readAvailable(int maxBytes) {
    if (!connected())
        throw ComPortError(QStringLiteral("%1: port not open").arg(settings_.port).toStdString());
    // probing_ is set around the wait so that dispatchReceived and serialError, if called inside
    // it, leave the data and the error to this call.
    probing_ = true;
    serial_.waitForReadyRead(0);  // takes in what the device holds now
    probing_ = false;
    serial_.clearError();  // a read that found nothing is no error of the port
    // maxBytes caps the read before the cleared bytes are dropped, so the result can be shorter
    // than the bytes read; NULs are not removed on this path.
    return dropCleared(serial_.read(maxBytes));
}

void ComPort::write(const QByteArray& data) {
    if (!connected())
        throw ComPortError(QStringLiteral("%1: port not open").arg(settings_.port).toStdString());
    if (serial_.write(data) != data.size())
        throw ComPortError(QStringLiteral("%1: %2").arg(settings_.port, serial_.errorString()).toStdString());
    // A short write has already thrown; flush tries to hand the buffered bytes to the device now
    // instead of waiting for the event loop.
    serial_.flush();
}

void ComPort::dispatchReceived() {
    if (probing_ || !isSignalConnected(QMetaMethod::fromSignal(&ComPort::dataReceived)))
        return;  // a direct read takes the data itself
    QByteArray data = dropCleared(serial_.readAll());
    // NULs are removed after the cleared bytes are dropped, so they still count toward toDiscard_.
    if (discardNull_)
        data.removeIf([](char c) { return c == '\0'; });
    if (!data.isEmpty())
        emit dataReceived(data);
}

void ComPort::storeSettings(const QString& iniFile) const {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ComPort"));
    ini.setValue(QStringLiteral("Port"), settings_.port);
    ini.setValue(QStringLiteral("BaudRate"), settings_.baudRate);
    ini.setValue(QStringLiteral("DataBits"), settings_.dataBits);
    ini.setValue(QStringLiteral("StopBits"), toText(settings_.stopBits));
    ini.setValue(QStringLiteral("Parity"), toText(settings_.parity));
    ini.setValue(QStringLiteral("FlowControl"), toText(settings_.flowControl));
    ini.endGroup();
    // sync writes the file now, so status reflects the result of this write.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error("cannot write " + iniFile.toStdString());
}

// Keys that are missing keep the current values. Because loading goes through the setters, a
// changed Port closes an open port and clears the trusted identity, and the line settings reach an
// open port at once. toInt turns a non-numeric value into 0.
void ComPort::loadSettings(const QString& iniFile) {
    QSettings ini(iniFile, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error("cannot read " + iniFile.toStdString());
    ini.beginGroup(QStringLiteral("ComPort"));
    const LineSettings defaults = settings_;
    setPort(ini.value(QStringLiteral("Port"), defaults.port).toString());
    setBaudRate(ini.value(QStringLiteral("BaudRate"), defaults.baudRate).toInt());
    setDataBits(ini.value(QStringLiteral("DataBits"), defaults.dataBits).toInt());
    setStopBits(fromText(ini.value(QStringLiteral("StopBits")).toString(),
                         {StopBits::One, StopBits::OneAndHalf, StopBits::Two}, defaults.stopBits));
    setParity(fromText(ini.value(QStringLiteral("Parity")).toString(),
                       {Parity::None, Parity::Even, Parity::Odd, Parity::Mark, Parity::Space},
                       defaults.parity));
    setFlowControl(fromText(ini.value(QStringLiteral("FlowControl")).toString(),
                            {FlowControl::None, FlowControl::Hardware, FlowControl::Software},
                            defaults.flowControl));
    ini.endGroup();
}

}  // namespace norix::serial
