/*
 * Checks the exact texts that the ARX request constants, the request documents built from them and
 * the reply readers produce or accept. The constants are one client-id prefix, six group tags and
 * 61 value paths under the Live preset root, 68 texts in all. Indexed builders fill numbered
 * segments into those paths. Each group maps to its paths, and its tag maps back to it. forGroup
 * wraps a group's items in a READ or WRITE envelope whose clientId is the prefix followed by the
 * tag. On the reply side, ArxReply::values walks payload, action and values, warning at the first
 * missing or mistyped level; tagOf strips the prefix from a clientId; an ArxReply looks values up
 * by id.
 */
#include "VrTest.h"

#include "amplifiers/ArxReply.h"
#include "amplifiers/ArxRequestConstants.h"
#include "amplifiers/ArxRequestDocument.h"
#include "amplifiers/PARXProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Every path begins with this root, so the pathTemplates rows spell only the part after it and the
// check prepends it.
const QString kLive = QStringLiteral("/Device/Audio/Presets/Live/");

QJsonObject parse(const char *json)
{
    // Malformed JSON gives a null document, whose object() is empty, so a bad literal would
    // surface as missing values rather than a crash.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// The documents posted to an ARX amplifier and the shared constants that
// name them: exact texts, since the amplifier matches them byte for byte.
class TestArxRequestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void constants();
    // QtTest runs each slot ending in _data first and then runs its partner once per row, handing
    // the columns over through QFETCH.
    void pathTemplates_data();
    void pathTemplates();
    void groupsRoundTrip();
    void backupStrategyRead();
    void standbyWrites_data();
    void standbyWrites();
    void writeItems_data();
    void writeItems();
    void replyValuesList_data();
    void replyValuesList();
    void replyTag_data();
    void replyTag();
    void valuesById();
};

// all() is ordered as the prefix, then the six tags in groups() order, then allPaths(): 1 + 6 + 61
// = 68.
void TestArxRequestDocuments::constants()
{
    QCOMPARE(ArxRequestConstants::clientIdPrefix(), QStringLiteral("VRM-"));
    // The tags are compared letter for letter, and the first one reappears as the clientId suffix
    // in backupStrategyRead.
    const QStringList tags{QStringLiteral("BackupStategyMode"),       QStringLiteral("InputPriorities"),
                           QStringLiteral("MatrixSelection"),         QStringLiteral("PilotToneFaults"),
                           QStringLiteral("ID_ARX_SET_STANDBY_TRUE"), QStringLiteral("ID_ARX_SET_STANDBY_FALSE")};
    QStringList got;
    for (ArxRequestGroup group : ArxRequestConstants::groups())
        got << ArxRequestConstants::tag(group);
    QCOMPARE(got, tags);

    const QStringList all = ArxRequestConstants::all();
    QCOMPARE(all.size(), 68);
    QCOMPARE(ArxRequestConstants::ConstantCount, 68);
    // Building a set from the 68 texts and getting 68 back proves that no two constants share a
    // text.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 68);
    QCOMPARE(all.first(), QStringLiteral("VRM-"));
    // mid(1, 6) takes indexes 1 to 6, which are exactly the tags, and mid(7) takes everything
    // after them.
    QCOMPARE(all.mid(1, 6), tags);
    const QStringList paths = ArxRequestConstants::allPaths();
    QCOMPARE(paths.size(), 61);
    QCOMPARE(all.mid(7), paths);
    for (const QString &path : paths) {
        QVERIFY2(path.startsWith(kLive), qPrintable(path));
        QVERIFY2(path.endsWith(QLatin1String("/Value")), qPrintable(path));
    }
}

// Each row is traced the same way, for example backupStrategyEnablePath(2) fills 2 into
// "BackupStrategy-2" and ends in "/Enable/Value".
void TestArxRequestDocuments::pathTemplates_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("strategy enable")
        << ArxRequestConstants::backupStrategyEnablePath(2)
        << "SourceSelection/BackupStrategy/BackupStrategy-2/Enable/Value";
    QTest::newRow("strategy pilot tone")
        << ArxRequestConstants::backupStrategyPilotTonePath(0)
        << "SourceSelection/BackupStrategy/BackupStrategy-0/PilotTone/Enable/Value";
    QTest::newRow("strategy custom threshold")
        << ArxRequestConstants::backupStrategyCustomThresholdPath(3)
        << "SourceSelection/BackupStrategy/BackupStrategy-3/CustomThresholdSignalDetect/Enable/Value";
    // The first argument names the routing channel and the second the source, so (1, 3) gives
    // RoutingChannel-1/Src-3.
    QTest::newRow("routing source") << ArxRequestConstants::routingSourcePath(1, 3)
                                    << "SourceSelection/RoutingChannel-1/Src-3/Value";
    // The channel comes first and the mute index second: (2, 1) gives Channel-2/Mute-1.
    QTest::newRow("matrix mute") << ArxRequestConstants::inputMatrixMutePath(2, 1)
                                 << "InputMatrix/Channels/Channel-2/Mute-1/Value";
    QTest::newRow("generator") << ArxRequestConstants::pilotToneGeneratorPath(3)
                               << "OutputProcess/Channels/Channel-3/PilotToneGenerator/Enable/Value";
    QTest::newRow("pilot tone") << ArxRequestConstants::pilotTonePath(1)
                                << "OutputProcess/Channels/Channel-1/PilotTone/Enable/Value";
    QTest::newRow("load monitor") << ArxRequestConstants::loadMonitorPath(0)
                                  << "OutputProcess/Channels/Channel-0/LoadMonitor/Enable/Value";
    QTest::newRow("nominal impedance") << ArxRequestConstants::nominalImpedancePath(2)
                                       << "OutputProcess/Channels/Channel-2/NominalImpedance/Enable/Value";
    // The standby path takes no index; it is the one path the two standby groups share.
    QTest::newRow("standby") << ArxRequestConstants::standbyPath() << "Generals/Standby/Value";
}

void TestArxRequestDocuments::pathTemplates()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(path, kLive + expected);
}

// Each group carries its own paths, each once: 12, 16, 16, 16 and the
// standby path; together with standby the 61 paths.
void TestArxRequestDocuments::groupsRoundTrip()
{
    // BackupStrategyMode has 12 paths, four strategies with three tails each. StandbyOn and
    // StandbyOff each hold the same standby path, so the union set counts it once.
    const QList<QPair<ArxRequestGroup, int>> counts{{ArxRequestGroup::BackupStrategyMode, 12},
                                                    {ArxRequestGroup::InputPriorities, 16},
                                                    {ArxRequestGroup::MatrixSelection, 16},
                                                    {ArxRequestGroup::PilotToneFaults, 16},
                                                    {ArxRequestGroup::StandbyOn, 1},
                                                    {ArxRequestGroup::StandbyOff, 1}};
    QSet<QString> seen;
    for (const auto &[group, count] : counts) {
        const QStringList paths = ArxRequestConstants::pathsOf(group);
        QCOMPARE(paths.size(), count);
        // Checks that the paths within a single group are distinct as well as correct in number.
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), count);
        seen.unite(QSet<QString>(paths.begin(), paths.end()));
        ArxRequestGroup back;
        // The tag must lead back to the very group it came from.
        QVERIFY(ArxRequestConstants::groupOfTag(ArxRequestConstants::tag(group), &back));
        QCOMPARE(back, group);
    }
    QCOMPARE(seen.size(), 61);
    // Lookup is exact: this text differs from the tag "BackupStategyMode" by one letter and fails.
    // A failing lookup also accepts a null out-pointer.
    QVERIFY(!ArxRequestConstants::groupOfTag(QStringLiteral("BackupStrategyMode"), nullptr));
    QVERIFY(!ArxRequestConstants::groupOfTag(QStringLiteral("Unknown"), nullptr));
    QVERIFY(!ArxRequestConstants::groupOfTag(QString(), nullptr));
}

void TestArxRequestDocuments::backupStrategyRead()
{
    const QJsonDocument document = ArxRequestDocument::forGroup(ArxRequestGroup::BackupStrategyMode);
    QJsonArray values;
    // Builds the ids strategy by strategy, with enable, pilot tone and custom threshold for each,
    // which is the order forGroup must emit.
    for (int b = 0; b < 4; ++b) {
        for (const char *tail : {"/Enable/Value", "/PilotTone/Enable/Value",
                                 "/CustomThresholdSignalDetect/Enable/Value"}) {
            values.append(QJsonObject{
                {QStringLiteral("id"), kLive + QStringLiteral("SourceSelection/BackupStrategy/BackupStrategy-")
                                           + QString::number(b) + QLatin1String(tail)}});
        }
    }
    // The expected envelope sets the type at two levels: ACTION for the payload and READ for the
    // inner action.
    const QJsonObject expected{
        {QStringLiteral("clientId"), QStringLiteral("VRM-BackupStategyMode")},
        {QStringLiteral("payload"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("ACTION")},
                     {QStringLiteral("action"), QJsonObject{{QStringLiteral("type"), QStringLiteral("READ")},
                                                            {QStringLiteral("values"), values}}}}}};
    QCOMPARE(document.object(), expected);
    // A read item carries only its id, with no data member.
    QVERIFY(document.object().value(QStringLiteral("payload")).toObject().value(QStringLiteral("action"))
                .toObject().value(QStringLiteral("values")).toArray().at(0).toObject().size() == 1);
    // The protocol's own builder makes the same envelope from a tag.
    QCOMPARE(PARXProtocol::buildRequestDocument(values, QStringLiteral("READ"),
                                                QStringLiteral("BackupStategyMode")),
             document);
}

void TestArxRequestDocuments::standbyWrites_data()
{
    // The group is stored as an int and cast back to ArxRequestGroup in standbyWrites.
    QTest::addColumn<int>("group");
    QTest::addColumn<QByteArray>("json");
    // The members appear in sorted order at every level, for example action before type and data
    // before id, because compact output sorts an object's keys.
    QTest::newRow("on") << int(ArxRequestGroup::StandbyOn)
                        << QByteArray("{\"clientId\":\"VRM-ID_ARX_SET_STANDBY_TRUE\",\"payload\":{\"action\":"
                                      "{\"type\":\"WRITE\",\"values\":[{\"data\":{\"boolValue\":true,"
                                      "\"type\":\"BOOL\"},\"id\":\"/Device/Audio/Presets/Live/Generals/"
                                      "Standby/Value\"}]},\"type\":\"ACTION\"}}");
    QTest::newRow("off") << int(ArxRequestGroup::StandbyOff)
                         << QByteArray("{\"clientId\":\"VRM-ID_ARX_SET_STANDBY_FALSE\",\"payload\":{\"action\":"
                                       "{\"type\":\"WRITE\",\"values\":[{\"data\":{\"boolValue\":false,"
                                       "\"type\":\"BOOL\"},\"id\":\"/Device/Audio/Presets/Live/Generals/"
                                       "Standby/Value\"}]},\"type\":\"ACTION\"}}");
}

void TestArxRequestDocuments::standbyWrites()
{
    QFETCH(int, group);
    QFETCH(QByteArray, json);
    // Compact JSON of an object lists its members sorted: the bytes are
    // the document.
    QCOMPARE(ArxRequestDocument::forGroup(ArxRequestGroup(group)).toJson(QJsonDocument::Compact), json);
}

void TestArxRequestDocuments::writeItems_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QByteArray>("json");
    // Both rows share one path, since only the data member differs between BOOL and FLOAT items.
    const QString path = kLive + QStringLiteral("OutputProcess/Channels/Channel-1/Gain/Value");
    QTest::newRow("bool") << ArxRequestDocument::boolWriteItem(path, true)
                          << "{\"data\":{\"boolValue\":true,\"type\":\"BOOL\"},\"id\":\"" + path.toUtf8() + "\"}";
    // 0.25 is exactly representable, so the compact text is "0.25" with no rounding digits.
    QTest::newRow("float") << ArxRequestDocument::floatWriteItem(path, 0.25)
                           << "{\"data\":{\"floatValue\":0.25,\"type\":\"FLOAT\"},\"id\":\"" + path.toUtf8()
            + "\"}";
}

// A WRITE item names its value's type and carries the value in the member
// that type names.
void TestArxRequestDocuments::writeItems()
{
    QFETCH(QJsonObject, item);
    QFETCH(QByteArray, json);
    // The item is wrapped in a document only so that it can be serialized compactly for the byte
    // comparison.
    QCOMPARE(QJsonDocument(item).toJson(QJsonDocument::Compact), json);
}

// Each row breaks one level of payload, action and values by leaving it out or giving it the wrong
// type. Every break yields zero values and its own warning, and so does an empty list.
void TestArxRequestDocuments::replyValuesList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("warning");
    QTest::newRow("good") << QByteArray("{\"payload\":{\"action\":{\"values\":[{\"id\":\"a\"},{\"id\":\"b\"}]}}}")
                          << 2 << QString();
    QTest::newRow("no payload") << QByteArray("{\"clientId\":\"VRM-X\"}") << 0
                                << "Json object does not contain expected member: payload";
    QTest::newRow("payload a string") << QByteArray("{\"payload\":\"ACTION\"}") << 0
                                      << "Json member is not an object: payload";
    QTest::newRow("no action") << QByteArray("{\"payload\":{}}") << 0
                               << "Json object does not contain expected member: action";
    QTest::newRow("action an array") << QByteArray("{\"payload\":{\"action\":[]}}") << 0
                                     << "Json member is not an object: action";
    QTest::newRow("no values") << QByteArray("{\"payload\":{\"action\":{}}}") << 0
                               << "Json object does not contain expected member: values";
    QTest::newRow("values an object") << QByteArray("{\"payload\":{\"action\":{\"values\":{}}}}") << 0
                                      << "Json member is not an array: values";
    QTest::newRow("values empty") << QByteArray("{\"payload\":{\"action\":{\"values\":[]}}}") << 0
                                  << "Values list is empty.";
}

void TestArxRequestDocuments::replyValuesList()
{
    QFETCH(QByteArray, json);
    QFETCH(int, count);
    QFETCH(QString, warning);
    // An ignored message is also an expected one: if the warning never comes, the row fails, so
    // each broken level must report exactly this text.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(ArxReply::values(QJsonDocument::fromJson(json).object()).size(), count);
}

// The prefix must open the clientId and match case. "VRM-" alone is ours with an empty tag, while
// a number or a missing member is not ours.
void TestArxRequestDocuments::replyTag_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("tag");
    QTest::newRow("ours") << QByteArray("{\"clientId\":\"VRM-MatrixSelection\"}") << true << "MatrixSelection";
    QTest::newRow("prefix only") << QByteArray("{\"clientId\":\"VRM-\"}") << true << "";
    QTest::newRow("another client") << QByteArray("{\"clientId\":\"x8-panel\"}") << false << "";
    QTest::newRow("prefix inside another id") << QByteArray("{\"clientId\":\"x8-VRM-MatrixSelection\"}") << false
                                              << "";
    QTest::newRow("lower case prefix") << QByteArray("{\"clientId\":\"vrm-MatrixSelection\"}") << false << "";
    QTest::newRow("not a text") << QByteArray("{\"clientId\":7}") << false << "";
    QTest::newRow("missing") << QByteArray("{}") << false << "";
}

void TestArxRequestDocuments::replyTag()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ours);
    QFETCH(QString, tag);
    QString got;
    // In the rows that are not ours, got must end up empty.
    QCOMPARE(ArxReply::tagOf(QJsonDocument::fromJson(json).object(), &got), ours);
    QCOMPARE(got, tag);
}

// Values are found by id, the first item with an id counts, and a value
// the reply lacks reads as false or 0 with its warning. Firmware that
// answers booleans as 0/1 reads as it means.
void TestArxRequestDocuments::valuesById()
{
    // The list also holds a bare number and an item with no id, which values() and the lookups
    // must pass over.
    const QJsonObject root = parse(R"({"payload":{"action":{"values":[
        {"id":"/a","data":{"type":"BOOL","boolValue":true}},
        {"id":"/a","data":{"type":"BOOL","boolValue":false}},
        {"id":"/one","data":{"type":"BOOL","boolValue":1}},
        {"id":"/zero","data":{"type":"BOOL","boolValue":0}},
        {"id":"/two","data":{"type":"BOOL","boolValue":2}},
        {"id":"/text","data":{"type":"BOOL","boolValue":"true"}},
        {"id":"/n","data":{"type":"INT","intValue":-1}},
        {"id":"/big","data":{"type":"INT","intValue":1e300}},
        {"id":"/frac","data":{"type":"INT","intValue":6.9}},
        7,
        {"data":{"boolValue":true}}]}}})");
    const ArxReply reply(ArxReply::values(root));
    // The duplicate id /a keeps its first value, true, so the later false is not read.
    QCOMPARE(reply.boolValue(QStringLiteral("/a")), true);
    QCOMPARE(reply.boolValue(QStringLiteral("/one")), true);
    QCOMPARE(reply.boolValue(QStringLiteral("/zero")), false);
    QCOMPARE(reply.boolValue(QStringLiteral("/two")), true); // any number but 0
    // A string, even "true", is neither a bool nor a number, so it reads as false.
    QCOMPARE(reply.boolValue(QStringLiteral("/text")), false);
    QCOMPARE(reply.intValue(QStringLiteral("/n")), -1);
    // 1e300 is far beyond the int range and is clamped to the int maximum rather than wrapping.
    QCOMPARE(reply.intValue(QStringLiteral("/big")), std::numeric_limits<int>::max());
    // 6.9 becomes 6: the fraction is dropped, not rounded.
    QCOMPARE(reply.intValue(QStringLiteral("/frac")), 6);
    // Each failed lookup warns once, so each missing id needs its own ignoreMessage call just
    // before it.
    QTest::ignoreMessage(QtWarningMsg, "ID not found!");
    QCOMPARE(reply.boolValue(QStringLiteral("/missing")), false);
    QTest::ignoreMessage(QtWarningMsg, "ID not found!");
    QCOMPARE(reply.intValue(QStringLiteral("/missing")), 0);
}

VR_TEST_MAIN(TestArxRequestDocuments)
#include "tst_arxrequestdocuments.moc"
