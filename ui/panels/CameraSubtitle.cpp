/*
 * Keeps a caption record, m_info, in step with the page's controls. A control's slot copies its
 * value into the record and emits TextModiyEffect with the whole record, and the same signal leads
 * through changed() to the saver, which writes the file from currentSettings(). The on/off state
 * is the exception: it lives in its box and travels by TextShow. setTextEffect() goes the other
 * way, from a stored caption into record and controls, with saving held back by m_restoring.
 * Listeners must be connected before that call, or they miss the restored caption.
 */
#include "ui/panels/CameraSubtitle.h"

#include "ui/panels/CaptionFonts.h"

#include "ui/panels/CaptionTextRules.h"
#include "ui/panels/PanelValueRules.h"

#include "app/settings/SettingConfig.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/effects_config.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVLabel.h"
#include "widgets/OVMultiEdit.h"
#include "widgets/OVSlider.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTextCursor>

namespace {
// The low 24 bits alone count: 0x12FF8000 and 0x00FF8000 both give opaque red 255, green 128, blue
// 0.
QColor fromRgb(std::int32_t rgb)
{
    return QColor(QRgb(0xFF000000u | (std::uint32_t(rgb) & 0xFFFFFFu)));
}

// The alpha part is dropped. An invalid colour, such as the fill before one is picked, is stored
// as 0, which fromRgb() reads back as opaque black.
std::int32_t toRgb(const QColor& colour)
{
    return colour.isValid() ? std::int32_t(colour.rgb() & 0xFFFFFFu) : 0;
}
} // namespace

CameraSubtitle::CameraSubtitle(QWidget* parent) : QWidget(parent)
{
    m_info.textColour = QColor(Qt::black);
    m_info.fillColour = QColor();
    m_info.scrollMode = 0;
    m_info.speed = 3;
    m_info.fill = false;
    buildForm();

    // The order of the entries is the scroll mode itself: ChangeMode() stores the list index (0, 1
    // or 2) and the file keeps that number, so moving an entry would change the meaning of saved
    // captions.
    TextChanModecomBox->addItem(QObject::tr("Static"));
    TextChanModecomBox->addItem(QObject::tr("Right"));
    TextChanModecomBox->addItem(QObject::tr("Left"));
    TextChanModecomBox->setCurrentIndex(1);

    TextFontComBox->addItems(CaptionFonts::families(QFontDatabase::families()));
    showFamilyInUse(tr("楷体"));

    for (int size = 9; size <= 30; ++size)
        TextSizeComBox->addItem(QString::number(size));
    // Entry 15 counted from size 9 is 24, the size setTextEffect() also falls back to.
    TextSizeComBox->setCurrentIndex(15);
    // The caption is drawn in what the lists show.
    m_info.font.setFamily(TextFontComBox->currentText());
    m_info.font.setPointSize(TextSizeComBox->currentText().toInt());

    paintSwatch(TextFillabel, Qt::black);
    paintSwatch(Textcolorlabel, Qt::white);
    TextCheckBox->setChecked(false);
    ChkFillcolor->setChecked(true);
    lbTextLength->setText(CaptionTextRules::counter(0));

    TextlineEdit->clearFocus();
    TextlineEdit->setContentsMargins(4, 0, 4, 0);
    TextlineEdit->setContextMenuPolicy(Qt::NoContextMenu);

    // The slots are attached after the defaults are in place, so filling the lists above sends no
    // caption and writes no file.
    connect(TextlineEdit, &QPlainTextEdit::textChanged, this, &CameraSubtitle::onTextLineChanged);
    connect(TextFontComBox, &QComboBox::currentIndexChanged, this, &CameraSubtitle::ChangeFont);
    connect(TextSizeComBox, &QComboBox::currentIndexChanged, this, &CameraSubtitle::ChangeFont);
    connect(Textcolorlabel, &OVLabel::clicked, this, &CameraSubtitle::GetfontColor);
    connect(TextFillabel, &OVLabel::clicked, this, &CameraSubtitle::GetfillColor);
    connect(TextChanModecomBox, &QComboBox::currentIndexChanged, this, &CameraSubtitle::ChangeMode);
    connect(TextPoshSlider, &QSlider::valueChanged, this, &CameraSubtitle::onTextPositionValueChanged);
    connect(TextSpeedhSlider, &QSlider::valueChanged, this, &CameraSubtitle::onTextSpeedChanged);
    connect(TextCheckBox, &QCheckBox::toggled, this, &CameraSubtitle::TextShow);
    connect(ChkFillcolor, &QCheckBox::toggled, this, &CameraSubtitle::EmitfillColor);

    // Every change the page sends, and the on/off box, is written at once; a
    // held slider writes once, at its release.
    connect(this, &CameraSubtitle::TextModiyEffect, this, &CameraSubtitle::changed);
    // TextModiyEffect does not fire for this box, so it needs its own way to changed().
    connect(TextCheckBox, &QCheckBox::toggled, this, &CameraSubtitle::changed);
    for (OVSlider* slider : {TextPoshSlider, TextSpeedhSlider}) {
        connect(slider, &QSlider::sliderPressed, this, [this] { m_saver.beginDrag(); });
        connect(slider, &QSlider::sliderReleased, this, [this] { m_saver.endDrag(); });
    }
}

CameraSubtitle::~CameraSubtitle() = default;

// The page has no layout manager: a control stands at the fixed rectangle given here, on a page of
// 460 by 580. The small builders below give controls of one kind the same look and parent them to
// the page, which deletes them. It must run first in the constructor's work on controls, since the
// pointers are null until then.
void CameraSubtitle::buildForm()
{
    setObjectName(QStringLiteral("CameraSubtitle"));
    setWindowTitle(QStringLiteral("CameraSubtitle"));
    resize(460, 580);
    const QFont yahei(QStringLiteral("微软雅黑"));
    const QString fieldStyle = QStringLiteral("color: rgb(144,144,144);");
    const QString titleStyle = QStringLiteral("color: rgb(80,79,89);");
    const QString listStyle = QStringLiteral("background-color: white;");

    auto label = [&](const char* name, const QString& text, const QRect& at, const QString& style) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(at);
        l->setFont(yahei);
        l->setStyleSheet(style);
        return l;
    };
    auto list = [&](const char* name, const QRect& at, int visible) {
        auto* c = new OVComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(at);
        c->setMaxVisibleItems(visible);
        c->setStyleSheet(listStyle);
        c->setStoredFlag(false);
        return c;
    };
    auto swatch = [&](const char* name, const QRect& at) {
        auto* s = new OVLabel(this);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(at);
        s->setFrameShape(QFrame::Box);
        s->setAutoFillBackground(true);
        s->setCursor(Qt::PointingHandCursor);
        return s;
    };
    auto slider = [&](const char* name, const QRect& at, int maximum, const char* picture) {
        auto* s = new OVSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(at);
        s->setRange(0, maximum);
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setSliderPicture(QLatin1String(picture), 3);
        s->showValueTip();
        return s;
    };

    TextCheckBox = new OVCheckBox(this);
    TextCheckBox->setObjectName(QStringLiteral("TextCheckBox"));
    TextCheckBox->setText(tr("On/Off"));
    TextCheckBox->setGeometry(25, 20, 120, 24);
    TextCheckBox->setFont(yahei);
    TextCheckBox->setStyleSheet(titleStyle);
    TextCheckBox->setPicture(QStringLiteral(":/Resources/submainui_image/checkBox.png"));

    labContent = label("labContent", tr("Contents"), QRect(25, 58, 200, 20), titleStyle);
    TextlineEdit = new OVMultiEdit(this);
    TextlineEdit->setObjectName(QStringLiteral("TextlineEdit"));
    TextlineEdit->setGeometry(25, 82, 410, 70);
    QFont editFont(QStringLiteral("微软雅黑"));
    editFont.setPointSize(10);
    TextlineEdit->setFont(editFont);
    TextlineEdit->setStyleSheet(QStringLiteral("background-color: transparent;\ncolor: rgb(80,79,89);"));
    TextlineEdit->setFrameShape(QFrame::NoFrame);
    TextlineEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextlineEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbTextLength = label("lbTextLength", QString(), QRect(335, 156, 100, 20), titleStyle);
    lbTextLength->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    labShow = label("labShow", tr("Display"), QRect(25, 190, 200, 20), titleStyle);
    TextFontlabel = label("TextFontlabel", tr("Font"), QRect(25, 222, 70, 26), fieldStyle);
    TextFontComBox = list("TextFontComBox", QRect(100, 222, 150, 26), 8);
    TextSizelabel = label("TextSizelabel", tr("Font Size"), QRect(265, 222, 80, 26), fieldStyle);
    TextSizeComBox = list("TextSizeComBox", QRect(350, 222, 85, 26), 10);
    TextSizeComBox->setFont(QFont(QStringLiteral("宋体")));
    TextSizeComBox->setEditable(false);
    TextColorlabel = label("TextColorlabel", tr("Color"), QRect(25, 262, 70, 26), fieldStyle);
    Textcolorlabel = swatch("Textcolorlabel", QRect(100, 262, 26, 26));
    TextFillColorlabel = label("TextFillColorlabel", tr("BG Color"), QRect(150, 262, 80, 26), fieldStyle);
    TextFillabel = swatch("TextFillabel", QRect(235, 262, 26, 26));
    ChkFillcolor = new OVCheckBox(this);
    ChkFillcolor->setObjectName(QStringLiteral("ChkFillcolor"));
    ChkFillcolor->setText(tr("Use Color"));
    ChkFillcolor->setGeometry(290, 263, 140, 24);
    ChkFillcolor->setFont(yahei);
    ChkFillcolor->setStyleSheet(titleStyle);
    ChkFillcolor->setPicture(QStringLiteral(":/Resources/submainui_image/chkEffect.png"));

    labCart = label("labCart", tr("Animation"), QRect(25, 310, 200, 20), titleStyle);
    TextFontPosLabel = label("TextFontPosLabel", tr("Position"), QRect(25, 342, 70, 20), fieldStyle);
    TextPoshSlider = slider("TextPoshSlider", QRect(100, 343, 330, 18), 160, ":/Resources/submainui_image/slider_green.png");
    TextSpeedlabel = label("TextSpeedlabel", tr("Speed"), QRect(25, 378, 70, 20), fieldStyle);
    TextSpeedhSlider = slider("TextSpeedhSlider", QRect(100, 379, 330, 18), 16,
        ":/Resources/submainui_image/slider_red_dark.png");
    TextChanMode = label("TextChanMode", tr("Alt Mode"), QRect(25, 414, 70, 26), fieldStyle);
    TextChanModecomBox = list("TextChanModecomBox", QRect(100, 414, 150, 26), 3);
}

// The colour goes into the Window role of the palette, which a label paints behind itself only
// while autoFillBackground is on.
void CameraSubtitle::paintSwatch(QLabel* swatch, const QColor& colour)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::All, QPalette::Window, colour);
    swatch->setPalette(palette);
    swatch->setAutoFillBackground(true);
}

// MatchFixedString ignores case, so "arial" finds "Arial". When neither name is listed the
// selection stays as it is. Once the slots are connected, a changed selection runs ChangeFont(),
// which rebuilds the record's font from both lists.
void CameraSubtitle::showFamilyInUse(const QString& family)
{
    // A family the system lacks is drawn in the one it falls back to: the
    // list shows that one.
    int index = TextFontComBox->findText(CaptionFonts::withoutFoundry(family), Qt::MatchFixedString);
    if (index < 0)
        index = TextFontComBox->findText(
            CaptionFonts::withoutFoundry(QFontInfo(QFont(family)).family()), Qt::MatchFixedString);
    if (index >= 0)
        TextFontComBox->setCurrentIndex(index);
}

// Serves both the family and the size list, so it reads the two of them and builds a fresh font;
// nothing of the previous font is carried over.
void CameraSubtitle::ChangeFont()
{
    QFont font;
    font.setPointSize(TextSizeComBox->currentText().toInt());
    font.setFamily(TextFontComBox->currentText());
    m_info.font = font;
    emit TextModiyEffect(m_info);
}

// An index of -1, which a list without a selection reports, leaves the mode alone, but the record
// is still sent.
void CameraSubtitle::ChangeMode(int index)
{
    if (index >= 0 && index <= 2)
        m_info.scrollMode = index;
    emit TextModiyEffect(m_info);
}

// The dialog is modal and returns an invalid colour when it is cancelled; then nothing is changed,
// sent or saved.
void CameraSubtitle::GetfontColor()
{
    const QColor colour = QColorDialog::getColor(m_info.textColour, this);
    if (!colour.isValid())
        return;
    paintSwatch(Textcolorlabel, colour);
    m_info.textColour = colour;
    emit TextModiyEffect(m_info);
}

// Picking a colour does not switch the band on: that is the fill flag, which EmitfillColor() sets.
void CameraSubtitle::GetfillColor()
{
    const QColor colour = QColorDialog::getColor(m_info.fillColour, this);
    if (!colour.isValid())
        return;
    paintSwatch(TextFillabel, colour);
    m_info.fillColour = colour;
    emit TextModiyEffect(m_info);
}

// The fill colour stays in the record while the band is off, so switching it on again brings the
// same colour back.
void CameraSubtitle::EmitfillColor(bool on)
{
    m_info.fill = on;
    emit TextModiyEffect(m_info);
}

// No check is needed here because the slider's range, 0 to 16, bounds the value; speeds from the
// file pass through captionSpeed() instead.
void CameraSubtitle::onTextSpeedChanged(int value)
{
    m_info.speed = value;
    emit TextModiyEffect(m_info);
}

void CameraSubtitle::onTextPositionValueChanged(int value)
{
    m_info.position.setY(value);
    emit TextModiyEffect(m_info);
}

// The length is counted in UTF-16 units, so a character outside the basic plane, such as most
// emoji, counts as two. A text within the limit goes straight to the record. A longer one is cut
// and put back, and the nested run stores it and corrects the counter; this ends only because the
// cut text is no longer too long.
void CameraSubtitle::onTextLineChanged()
{
    const QString text = TextlineEdit->toPlainText();
    lbTextLength->setText(CaptionTextRules::counter(int(text.size())));
    if (!CaptionTextRules::tooLong(text)) {
        m_info.text = text;
        emit TextModiyEffect(m_info);
        return;
    }
    // Putting the cut text back runs this slot again, which sends it.
    const CaptionTextRules::Cut cut = CaptionTextRules::cut(text, TextlineEdit->textCursor().position());
    TextlineEdit->setPlainText(cut.text);
    // setPlainText() leaves the cursor at the start, so it is moved to the place worked out from
    // where the user was typing.
    QTextCursor cursor = TextlineEdit->textCursor();
    cursor.setPosition(cut.cursor);
    TextlineEdit->setTextCursor(cursor);
}

// While a caption is being restored the record is a mix of old and new values, and a save at that
// point would write the mix over the file just read.
void CameraSubtitle::changed()
{
    if (!m_restoring)
        m_saver.requestSave();
}

// Record and control are both set, because a control that already shows the value emits no signal
// and its slot would not fill the record. Controls that do change send a partly restored record on
// the way; the emit at the end sends the complete one.
void CameraSubtitle::setTextEffect(TextEffectSettings settings)
{
    m_restoring = true;
    m_info.text = settings.content;
    TextlineEdit->setPlainText(settings.content);

    QFont font;
    font.setFamily(settings.fontname);
    // QFont takes no point size of 0 or below, so such a stored size becomes 24.
    font.setPointSize(settings.fontsize > 0 ? settings.fontsize : 24);
    m_info.font = font;
    showFamilyInUse(settings.fontname);
    // Sizes outside 9 to 30 are not in the list, which then keeps its selection.
    const int size = TextSizeComBox->findText(QString::number(settings.fontsize), Qt::MatchExactly);
    if (size >= 0)
        TextSizeComBox->setCurrentIndex(size);

    m_info.textColour = fromRgb(settings.fontcolor);
    paintSwatch(Textcolorlabel, m_info.textColour);
    m_info.fill = settings.UsedFillColor;
    ChkFillcolor->setChecked(settings.UsedFillColor);
    m_info.fillColour = fromRgb(settings.fontfill);
    paintSwatch(TextFillabel, m_info.fillColour);

    // The file is the user's; the pipeline knows only these modes and speeds.
    m_info.scrollMode = PanelValueRules::captionMode(settings.changemodel);
    TextChanModecomBox->setCurrentIndex(m_info.scrollMode);
    const int speed = PanelValueRules::captionSpeed(settings.changeSpeed);
    TextSpeedhSlider->setValue(speed);
    m_info.speed = speed;
    TextPoshSlider->setValue(settings.position);
    m_info.position.setY(settings.position);
    TextCheckBox->setChecked(settings.used);

    emit TextModiyEffect(m_info);
    // If the box was off, setChecked() has already sent TextShow(true) through toggled; this one
    // comes after the complete record and also covers a box that was on before.
    if (settings.used)
        emit TextShow(true);
    m_restoring = false;
}

// The reverse of setTextEffect(). Only the y part of the position is stored, the part the slider
// moves.
TextEffectSettings CameraSubtitle::currentSettings() const
{
    TextEffectSettings settings;
    settings.used = TextCheckBox->isChecked();
    settings.content = m_info.text;
    settings.fontname = m_info.font.family();
    settings.fontsize = m_info.font.pointSize();
    settings.fontcolor = toRgb(m_info.textColour);
    settings.fontfill = toRgb(m_info.fillColour);
    settings.changemodel = m_info.scrollMode;
    settings.position = m_info.position.y();
    settings.changeSpeed = m_info.speed;
    settings.UsedFillColor = m_info.fill;
    return settings;
}

// Run by the saver and open to callers who want the file written now. Without a store it returns
// and writes nothing.
void CameraSubtitle::saveTextEffect()
{
    auto store = SettingConfig::instance().effectsConfig();
    if (!store)
        return;
    // The store writes into existing folders only; a new profile has none.
    QDir().mkpath(QFileInfo(EffectFilePaths::localDataFile("textEffect.xml")).absolutePath());
    store->writeTextEffectXml(currentSettings());
}
