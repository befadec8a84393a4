/*
 * Tests ArxMeterFrame::decode and ArxModelRepository against meter frames in the socket.io form:
 * "42" followed by a JSON event array, as built by frame and meters. The rows fix how raw values
 * map to display levels and how peak and RMS readings fill the model's lists. They also fix which
 * frames are ignored or refused, and with which warning text. Further tests cover what the
 * repository does on good frames, disconnects, silence and re-attachment. Repository warnings are
 * caught by installing recordWarnings only around a delivery, and init empties them before each
 * test.
 */
#include "VrTest.h"

#include "amplifiers/ArxMeterFrame.h"
#include "amplifiers/ArxModelRepository.h"
#include "amplifiers/ArxWebSocketModel.h"
#include "comms/IWebSocketClient.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// Filled by recordWarnings while it is installed, and emptied by init before every test function.
QStringList s_warnings;

// Keeps warnings only and does not pass anything on, so nothing is printed while it is installed.
void recordWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        s_warnings.append(message);
}

// "42" and the event array around a readings object's JSON text.
QString frame(const QString &readings)
{
    // For example, frame("{}") gives 42["meters",{"payload":{"readings":{}}}].
    return QStringLiteral("42[\"meters\",{\"payload\":{\"readings\":") + readings + QStringLiteral("}}]");
}

// Both arguments are JSON texts inserted as they are: inputs under source_selection and outputs
// under output_process.
QString meters(const QString &inputs, const QString &outputs)
{
    return frame(QStringLiteral("{\"meters\":{\"source_selection\":") + inputs
                 + QStringLiteral(",\"output_process\":") + outputs + QStringLiteral("}}"));
}

// The level of a value at dB below the top of the weighted scale.
double valueAtDb(double dB)
{
    // valueAtDb(0) is 40, and each further 20 times the constant in dB down divides the value by
    // ten. The "a tenth of 40" row uses the same constant to go the other way.
    return 40.0 * std::pow(10.0, dB / (20.0 * 0.8328567561957783));
}

} // namespace

// The meter feed's frames: which are read, how readings are scaled, and
// what a bad frame leaves behind.
class TestArxModelRepository : public QObject
{
    Q_OBJECT

private slots:
    void init() { s_warnings.clear(); }

    void displayLevel_data();
    void displayLevel();
    void nothingShownAtTheThreshold();
    void decoding_data();
    void decoding();
    void badFrames_data();
    void badFrames();
    void announcesWholeFramesOnly();
    void disconnectEmptiesTheModel();
    void silentFeedEmptiesTheModel();
    void detachesFromTheClient();
};

// With d = 20·log10(value/40)·constant, the rows expect a level of 0.05 + (d + 50) / 50, capped at
// 1, and 0 from just above d = -49.75 downward. Worked through: -27.5 gives 0.05 + 0.45 = 0.5;
// -49.7 gives 0.056; -2.4 would give 1.002 and shows 1.
void TestArxModelRepository::displayLevel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("level");
    QTest::newRow("full scale at 40") << 40.0 << 1.0;
    QTest::newRow("above full scale") << 4000.0 << 1.0;
    QTest::newRow("top 2.5 dB show full") << valueAtDb(-2.4) << 1.0;
    QTest::newRow("negative") << -1.0 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("at the -50 dB floor") << valueAtDb(-50.0) << 0.0;
    QTest::newRow("below the floor") << valueAtDb(-70.0) << 0.0;
    // At -49.8 dB the line gives 0.054, below the threshold, so the level is 0.
    QTest::newRow("first 0.25 dB show nothing") << valueAtDb(-49.8) << 0.0;
    QTest::newRow("just above that") << valueAtDb(-49.7) << 0.056;
    QTest::newRow("a tenth of 40") << 4.0 << 0.05 + (20.0 * std::log10(0.1) * 0.8328567561957783 + 50.0) / 50.0;
    QTest::newRow("halfway") << valueAtDb(-27.5) << 0.5;
}

void TestArxModelRepository::displayLevel()
{
    QFETCH(double, value);
    QFETCH(double, level);
    // The comparison allows 1e-6 because the values pass through pow and log10. On failure the
    // message shows the level actually returned.
    QVERIFY2(qAbs(ArxModelRepository::meterDisplayLevel(value) - level) < 1e-6,
             qPrintable(QString::number(ArxModelRepository::meterDisplayLevel(value))));
}

// The display starts above 0.055: every value from the floor of the
// scale up to a little past 0.25 dB above it, taken one representable
// step at a time around that threshold, shows either nothing or more than
// 0.055, never a sliver at or below it.
void TestArxModelRepository::nothingShownAtTheThreshold()
{
    // -49.75 dB lies where the line reaches 0.055. The walk first goes 5000 representable doubles
    // down from there, then 10000 up, so it covers values on both sides.
    double value = valueAtDb(-49.75);
    for (int i = 0; i < 5000; ++i)
        value = std::nextafter(value, 0.0);
    bool dark = false;
    bool lit = false;
    for (int i = 0; i < 10000; ++i) {
        const double level = ArxModelRepository::meterDisplayLevel(value);
        QVERIFY2(level == 0.0 || level > 0.055, qPrintable(QString::number(level, 'g', 17)));
        dark = dark || level == 0.0;
        lit = lit || level > 0.055;
        value = std::nextafter(value, 1.0);
    }
    // The steps spanned the threshold.
    QVERIFY(dark && lit);
}

void TestArxModelRepository::decoding_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<double>>("analog");
    QTest::addColumn<QList<double>>("digital");
    QTest::addColumn<QList<double>>("outputs");
    const QString empty = QStringLiteral("[]");
    // The analog value is 2.5 times the first of meter_peak_1, _2 and _3 that is kept. The digital
    // value is 2.5 times meter_peak_0. -1.0 marks an input with no value.
    QTest::newRow("peak 1 wins")
        << meters(QStringLiteral("[{\"meter_peak_0\":0.4,\"meter_peak_1\":2,\"meter_peak_2\":3}]"), empty)
        << QList<double>{5.0} << QList<double>{1.0} << QList<double>{};
    QTest::newRow("peak 2 when 1 is 0")
        << meters(QStringLiteral("[{\"meter_peak_1\":0,\"meter_peak_2\":0.2}]"), empty)
        << QList<double>{0.5} << QList<double>{-1.0} << QList<double>{};
    // A meter_peak_2 of -3 is passed over, just as a 0 is, so meter_peak_3 gives 2.5.
    QTest::newRow("peak 3 last")
        << meters(QStringLiteral("[{\"meter_peak_1\":0,\"meter_peak_2\":-3,\"meter_peak_3\":1}]"), empty)
        << QList<double>{2.5} << QList<double>{-1.0} << QList<double>{};
    // 1e-11 is dropped while 5e-11 in the next row is kept, so the floor lies between the two.
    QTest::newRow("below the floor is absent")
        << meters(QStringLiteral("[{\"meter_peak_0\":0.00000000001,\"meter_peak_1\":0.00000000001}]"), empty)
        << QList<double>{-1.0} << QList<double>{-1.0} << QList<double>{};
    QTest::newRow("just above the floor")
        << meters(QStringLiteral("[{\"meter_peak_0\":0.00000000005}]"), empty)
        << QList<double>{-1.0} << QList<double>{2.5 * 0.00000000005} << QList<double>{};
    // An input entry that is not an object gives -1.0 for both kinds. An output entry that is not
    // an object gives 0.0.
    QTest::newRow("entry not an object")
        << meters(QStringLiteral("[7]"), QStringLiteral("[\"x\"]"))
        << QList<double>{-1.0} << QList<double>{-1.0} << QList<double>{0.0};
    // double(0.1f): output values pass through float, so 0.1 is expected as the float widened back
    // to double.
    QTest::newRow("three inputs, two outputs")
        << meters(QStringLiteral("[{\"meter_peak_1\":1},{\"meter_peak_1\":2},{\"meter_peak_0\":4}]"),
                  QStringLiteral("[{\"meter_v_post_rms\":0.1},{\"meter_v_post_rms\":12}]"))
        << QList<double>{2.5, 5.0, -1.0} << QList<double>{-1.0, -1.0, 10.0}
        << QList<double>{double(0.1f), 12.0};
    QTest::newRow("outputs unscaled, no floor")
        << meters(empty, QStringLiteral("[{\"meter_v_post_rms\":-2},{\"other\":1}]"))
        << QList<double>{} << QList<double>{} << QList<double>{-2.0, 0.0};
}

// The level lists must match the values one to one, each level being meterDisplayLevel of its
// value, including -1.0 for absent inputs.
void TestArxModelRepository::decoding()
{
    QFETCH(QString, message);
    QFETCH(QList<double>, analog);
    QFETCH(QList<double>, digital);
    QFETCH(QList<double>, outputs);
    ArxWebSocketModel model;
    QCOMPARE(ArxMeterFrame::decode(message, &model), ArxMeterFrame::Result::Filled);
    QCOMPARE(model.analogInputValues, analog);
    QCOMPARE(model.digitalInputValues, digital);
    QCOMPARE(model.outputValues, outputs);
    QCOMPARE(model.analogInputLevels.size(), analog.size());
    QCOMPARE(model.digitalInputLevels.size(), digital.size());
    QCOMPARE(model.outputLevels.size(), outputs.size());
    for (int i = 0; i < analog.size(); ++i) {
        QCOMPARE(model.analogInputLevels.at(i), ArxModelRepository::meterDisplayLevel(analog.at(i)));
        QCOMPARE(model.digitalInputLevels.at(i), ArxModelRepository::meterDisplayLevel(digital.at(i)));
    }
    for (int i = 0; i < outputs.size(); ++i)
        QCOMPARE(model.outputLevels.at(i), ArxModelRepository::meterDisplayLevel(outputs.at(i)));
}

// result holds the enum as an int. The Ignored rows are frames other than a "42" event. A readings
// object without meters gives NoMeters and no warning.
void TestArxModelRepository::badFrames_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("warning"); // how the warning begins
    QTest::addColumn<bool>("inputsTaken");
    using R = ArxMeterFrame::Result;
    const QString ok = QStringLiteral("[{\"meter_peak_1\":4}]");
    QTest::newRow("engine.io open") << "0{\"sid\":\"a\"}" << int(R::Ignored) << "" << false;
    QTest::newRow("ping") << "2" << int(R::Ignored) << "" << false;
    QTest::newRow("socket.io connect") << "40" << int(R::Ignored) << "" << false;
    QTest::newRow("ack, not an event") << "43[{}]" << int(R::Ignored) << "" << false;
    QTest::newRow("only slows") << frame("{\"slows\":{\"ext_state\":{}}}") << int(R::NoMeters) << "" << false;
    QTest::newRow("not JSON") << "42[oops" << int(R::Malformed)
                              << "Invalid JSON Received from WebSocket: [oops" << false;
    QTest::newRow("one element") << "42[\"meters\"]" << int(R::Malformed)
                                 << "Unexpected JSON structure obtained from WebSocket: " << false;
    QTest::newRow("element 1 a number") << "42[\"meters\",5]" << int(R::Malformed)
                                        << "Unexpected JSON structure obtained from WebSocket: " << false;
    QTest::newRow("no payload") << "42[\"m\",{}]" << int(R::Malformed)
                                << "WebSocket JSON does not have payload member: " << false;
    QTest::newRow("payload a text") << "42[\"m\",{\"payload\":\"x\"}]" << int(R::Malformed)
                                    << "WebSocket payload member is not an object: " << false;
    QTest::newRow("no readings") << "42[\"m\",{\"payload\":{}}]" << int(R::Malformed)
                                 << "WebSocket payload does not contain readings member: " << false;
    QTest::newRow("readings a list") << frame("[]") << int(R::Malformed)
                                     << "WebSocket readings member is not an object." << false;
    QTest::newRow("meters a list") << frame("{\"meters\":[]}") << int(R::Malformed)
                                   << "WebSocket readings member is not an array: " << false;
    QTest::newRow("no source_selection") << frame("{\"meters\":{\"output_process\":[]}}") << int(R::Malformed)
                                         << "WebSocket meters does not contain source_selection member: " << false;
    QTest::newRow("source_selection an object")
        << frame("{\"meters\":{\"source_selection\":{},\"output_process\":[]}}") << int(R::Malformed)
        << "WebSocket source_selection member is not an array: " << false;
    QTest::newRow("no output_process") << frame("{\"meters\":{\"source_selection\":" + ok + "}}")
                                       << int(R::Malformed)
                                       << "WebSocket meters does not contain output_process member: " << true;
    QTest::newRow("output_process a number")
        << frame("{\"meters\":{\"source_selection\":" + ok + ",\"output_process\":3}}") << int(R::Malformed)
        << "WebSocket output_process is not an array: " << true;
}

// A bad frame is warned about, announces nothing and leaves the model as
// it was, except that the last two kinds already took this frame's inputs.
void TestArxModelRepository::badFrames()
{
    QFETCH(QString, message);
    QFETCH(int, result);
    QFETCH(QString, warning);
    QFETCH(bool, inputsTaken);

    IWebSocketClient client;
    ArxModelRepository repository;
    repository.attachWebSocket(&client);
    QSignalSpy updates(&repository, &ArxModelRepository::audioModelUpdate);
    // The seed frame leaves two analog inputs of 2.5 and one output of 3, which is what the rows
    // compare against.
    client.deliverMessage(meters(QStringLiteral("[{\"meter_peak_1\":1},{\"meter_peak_1\":1}]"),
                                 QStringLiteral("[{\"meter_v_post_rms\":3}]")));
    QCOMPARE(updates.size(), 1);
    const ArxWebSocketModel before = repository.model();

    // Decoding a copy directly checks the result and warning text apart from the repository and
    // its signal.
    ArxWebSocketModel direct = before;
    QString text;
    QCOMPARE(int(ArxMeterFrame::decode(message, &direct, &text)), result);
    QVERIFY2(warning.isEmpty() ? text.isEmpty() : text.startsWith(warning), qPrintable(text));

    // The handler is installed only around this delivery, so only the warning the repository
    // prints for this frame is counted. nullptr restores the default handler.
    qInstallMessageHandler(recordWarnings);
    client.deliverMessage(message);
    qInstallMessageHandler(nullptr);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(s_warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY(s_warnings.first().startsWith(warning));
    const ArxWebSocketModel &after = repository.model();
    QCOMPARE(after.outputValues, before.outputValues);
    QCOMPARE(after.outputLevels, before.outputLevels);
    if (inputsTaken) {
        // The last two rows carry meter_peak_1 of 4, so the inputs are already replaced by {10.0}
        // (4 × 2.5) while the outputs stay.
        QCOMPARE(after.analogInputValues, QList<double>{10.0});
        QCOMPARE(after.analogInputLevels.size(), 1);
    } else {
        QCOMPARE(after.analogInputValues, before.analogInputValues);
        QCOMPARE(after.digitalInputLevels, before.digitalInputLevels);
    }
}

// audioModelUpdate carries a copy of the whole model after each good frame.
void TestArxModelRepository::announcesWholeFramesOnly()
{
    IWebSocketClient client;
    ArxModelRepository repository;
    repository.attachWebSocket(&client);
    QSignalSpy updates(&repository, &ArxModelRepository::audioModelUpdate);
    client.deliverMessage(meters(QStringLiteral("[{\"meter_peak_1\":0.2}]"),
                                 QStringLiteral("[{\"meter_v_post_rms\":4},{\"meter_v_post_rms\":40}]")));
    QCOMPARE(updates.size(), 1);
    // The signal's first argument is a copy of the model.
    const auto model = updates.first().first().value<ArxWebSocketModel>();
    QCOMPARE(model.analogInputValues, QList<double>{0.5});
    QCOMPARE(model.outputLevels.size(), 2);
    // An output of 40 is full scale, so its level is 1.0.
    QCOMPARE(model.outputLevels.at(1), 1.0);
    QCOMPARE(repository.frameCount(), 1);
    // "3" brings no update, yet frameCount still rises to 2. Frames are counted whether or not
    // they fill the model.
    client.deliverMessage(QStringLiteral("3"));
    QCOMPARE(updates.size(), 1);
    QCOMPARE(repository.frameCount(), 2);
}

void TestArxModelRepository::disconnectEmptiesTheModel()
{
    IWebSocketClient client;
    ArxModelRepository repository;
    repository.attachWebSocket(&client);
    QSignalSpy disconnects(&repository, &ArxModelRepository::websocketDisconnect);
    client.deliverMessage(meters(QStringLiteral("[{\"meter_peak_1\":1}]"), QStringLiteral("[{\"meter_v_post_rms\":1}]")));
    QVERIFY(!repository.model().isEmpty());
    emit client.websocketDisconnected();
    QCOMPARE(disconnects.size(), 1);
    QVERIFY(repository.model().isEmpty());
    // Attached twice, still one slot.
    repository.attachWebSocket(&client);
    emit client.websocketDisconnected();
    QCOMPARE(disconnects.size(), 2);
}

// A silence of the interval after the last meters empties the model and
// says so once, the socket still open; the next meters fill it again.
void TestArxModelRepository::silentFeedEmptiesTheModel()
{
    IWebSocketClient client;
    ArxModelRepository repository;
    repository.attachWebSocket(&client);
    // A 100 ms silence, well inside the 5000 ms wait below.
    repository.setSilenceInterval(100);
    QSignalSpy stalled(&repository, &ArxModelRepository::feedStalled);
    QSignalSpy disconnects(&repository, &ArxModelRepository::websocketDisconnect);
    QSignalSpy updates(&repository, &ArxModelRepository::audioModelUpdate);
    const QString good = meters(QStringLiteral("[{\"meter_peak_1\":1}]"), QStringLiteral("[{\"meter_v_post_rms\":1}]"));
    client.deliverMessage(good);
    QVERIFY(!repository.model().isEmpty());
    QVERIFY(stalled.wait(5000));
    QCOMPARE(stalled.size(), 1);
    QVERIFY(repository.model().isEmpty());
    // A stall empties the model without claiming that the socket went away.
    QCOMPARE(disconnects.size(), 0);

    client.deliverMessage(good);
    // Meters after a stall are announced and fill the model again.
    QCOMPARE(updates.size(), 2);
    QVERIFY(!repository.model().isEmpty());
}

// A repository that goes first takes its handler off the client; one
// attached to another client leaves the first.
void TestArxModelRepository::detachesFromTheClient()
{
    IWebSocketClient client;
    IWebSocketClient other;
    const QString good = meters(QStringLiteral("[]"), QStringLiteral("[]"));
    {
        ArxModelRepository repository;
        repository.attachWebSocket(&client);
        QSignalSpy updates(&repository, &ArxModelRepository::audioModelUpdate);
        // Attaching to other detaches from client, so a frame on client reaches nothing.
        repository.attachWebSocket(&other);
        client.deliverMessage(good);
        QCOMPARE(updates.size(), 0);
        other.deliverMessage(good);
        QCOMPARE(updates.size(), 1);
    }
    other.deliverMessage(good); // reaches no deleted repository
    // The disconnect signal must also find no handler of the destroyed repository.
    emit other.websocketDisconnected();
}

VR_TEST_MAIN(TestArxModelRepository)
#include "tst_arxmodelrepository.moc"
