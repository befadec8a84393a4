/*
 * Learns from reply lines which probe the device answers and picks the probe text from it.
 * noteLines cuts framed replies into lines; noteLine marks "SUB" answered or keeps the get read
 * off a "GA" value reply. text sends "SUB" once the device has answered it; until then it prefers
 * the last answered get, then, after "SUB" was written, the project's bound get. Bound gets sit in
 * a static hash by endpoint.
 */
#include "comms/ITcpLineProbe.h"

namespace {

constexpr char AckByte = 0x06;
constexpr char NakByte = 0x15;

bool isPrintable(const QByteArray &text)
{
    for (const char c : text) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return false;
    }
    return true;
}

// The get a reply line answers: "GA", a module or channel name in double
// quotes, ">" and the indexes, then "=" and the value; empty for any other
// line.
QByteArray getOfReply(const QByteArray &line)
{
    // A line with no "=" or more than one is not a value reply.
    if (!line.startsWith("GA") || line.count('=') != 1)
        return {};
    const QByteArray get = line.left(line.indexOf('='));
    const qsizetype open = get.indexOf('"');
    const qsizetype close = open < 0 ? -1 : get.indexOf('"', open + 1);
    // For example GA"mod">1=5 gives GA"mod">1: quote at 2, closing quote at 6, ">" at 7. The +1
    // keeps room for the carriage return added later.
    if (open < 0 || open > 3 || close < 0 || get.indexOf('>', close) != close + 1
        || get.size() + 1 > ITcpLineProbe::MaxGetBytes || !isPrintable(get))
        return {};
    return get;
}

} // namespace

void ITcpLineProbe::noteLines(const QByteArray &lines)
{
    qsizetype start = 0;
    // Using <= still notes the piece after the last separator; it is empty when the input ends
    // with one, and an empty line matches nothing.
    while (start <= lines.size()) {
        qsizetype end = start;
        while (end < lines.size() && lines.at(end) != '\r' && lines.at(end) != ';')
            ++end;
        noteLine(lines.mid(start, end - start));
        start = end + 1;
    }
}

void ITcpLineProbe::noteLine(const QByteArray &line)
{
    qsizetype start = 0;
    // An answer may follow acknowledge or refusal bytes on the same line, so they are skipped
    // first.
    while (start < line.size() && (line.at(start) == AckByte || line.at(start) == NakByte))
        ++start;
    const QByteArray text = line.mid(start);
    if (text.startsWith("SUB")) {
        m_subscriptionAnswered = true;
        return;
    }
    const QByteArray get = getOfReply(text);
    if (!get.isEmpty())
        m_answeredGet = get + '\r';
}

void ITcpLineProbe::noteWritten(const QByteArray &bytes)
{
    if (bytes == QByteArrayLiteral("SUB\r"))
        m_subscriptionAsked = true;
}

QByteArray ITcpLineProbe::text(const QByteArray &boundGet) const
{
    if (!m_subscriptionAnswered) {
        if (!m_answeredGet.isEmpty())
            return m_answeredGet;
        if (m_subscriptionAsked && isBoundGet(boundGet))
            return boundGet;
    }
    return QByteArrayLiteral("SUB\r");
}

QHash<QString, QByteArray> &ITcpLineProbe::boundGets()
{
    // The GUI thread's alone, as every connection is.
    static QHash<QString, QByteArray> gets;
    return gets;
}

bool ITcpLineProbe::isBoundGet(const QByteArray &get)
{
    return get.endsWith('\r') && get.size() <= MaxGetBytes
        && !getOfReply(get.chopped(1) + "=").isEmpty();
}

void ITcpLineProbe::offerBoundGet(const QString &endpoint, const QByteArray &get)
{
    if (isBoundGet(get))
        boundGets().insert(endpoint, get);
}

QByteArray ITcpLineProbe::boundGet(const QString &endpoint)
{
    return boundGets().value(endpoint);
}
