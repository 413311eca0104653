// The entry properties window (template 345).
#include "library/PlaylistWindows.h"

#include "engine/AudioFileTypes.h"
#include "engine/PathText.h"
#include "library/GenreList.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/ReportList.h"
#include "ui/DialogBuilder.h"
#include "ui/TextHelpers.h"
#include "ui/UpDownArrows.h"

#include <QCollator>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

// Both limits are inclusive: the arrows clamp to them, and store() takes a typed tempo only
// between them.
constexpr double LowestTempo = 20.0;
constexpr double HighestTempo = 255.0;

// The edit's text as a number: its leading decimal number, 0 when it has none.
double tempoOf(const QLineEdit* edit)
{
    // from_chars knows only the decimal point, whatever the locale, so a comma is turned into one
    // first: "128,5" reads as 128.5.
    QByteArray text = edit->text().trimmed().toUtf8().replace(',', '.');
    const char* begin = text.constData();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    // Parsing stops at the first character that cannot belong to the number, so "120 x" gives 120.
    // Text without a leading number, or a number out of range for a double, gives 0.
    if (std::from_chars(begin, text.constData() + text.size(), value).ec != std::errc())
        return 0.0;
    return value;
}

// At most 255 bytes of UTF-8, never cutting a character, zero-padded into a 256-byte field.
void storeText(char (&field)[256], const QString& text)
{
    QByteArray bytes = text.toUtf8();
    qsizetype n = std::min<qsizetype>(bytes.size(), 255);
    // bytes[n] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut lies inside a character and moves back. If a two-byte character sits at 254 and 255, n
    // goes from 255 to 254 and the whole character is dropped. Text that fits has n equal to its
    // size and skips the loop.
    while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    copyTextField(field, sizeof field, bytes.constData());
}

// Edits one play list entry in place. The constructor copies the entry into the controls; after
// that the entry changes only through OK, which runs store(), or Reset, which runs resetTempo().
// Restore and the arrows change just the text of the tempo edit, so Cancel discards what they did.
// entry_ refers to the slot itself, which must go on holding the same entry while the window is
// open.
class EntryPropertiesWindow : public TemplateDialog {
public:
    EntryPropertiesWindow(QWidget* owner, int index)
        : TemplateDialog(owner, 345, {262, 240},
                         joinText(" Playlist Properties # ", paddedIntText(index + 1, 3))),
          entry_(ThePlaylist.entries[index])
    {
        DialogBuilder form(this);
        form.group("File", {6, 3, 250, 66});
        const char* path = entry_.path;
        const char* name = fileNameOf(path);
        // With an error code, file_size does not throw: a file that is gone shows a size of 0 kb.
        std::error_code error;
        const auto bytes = std::filesystem::file_size(path, error);
        // The shift divides by 1024 and rounds down, so 2047 bytes show as 1 kb.
        const unsigned long long kilobytes = error ? 0 : (bytes >> 10);
        valueRow(form, "Filename:", EntryControl::Filename, QString::fromStdString(nameWithoutExtension(name)), 15);
        valueRow(form, "Origin:", EntryControl::Origin, folderOfPath(path), 27);
        valueRow(form, "Size:", EntryControl::Size, joinText(intToText((long long)kilobytes), " kb"), 39);
        valueRow(form, "Format:", EntryControl::Format, QString::fromStdString(typeTextOf(path)), 51);
        form.text(-1, "Duration:", {132, 39, 40, 9});
        form.text(EntryControl::Duration, durationText(int64_t(entry_.duration)), {174, 39, 76, 9});

        form.group("Details", {6, 72, 250, 90});
        form.text(-1, "Title:", {13, 86, 36, 9});
        title_ = form.edit(EntryControl::Title, {52, 84, 197, 13});
        // This limit counts UTF-16 units, not bytes. 255 accented letters can need 510 bytes of
        // UTF-8, which is why storeText still has to cut.
        title_->setMaxLength(255);
        title_->setText(recordText(entry_.title));
        form.text(-1, "Artist:", {13, 103, 36, 9});
        artist_ = form.edit(EntryControl::Artist, {52, 101, 197, 13});
        artist_->setMaxLength(255);
        artist_->setText(recordText(entry_.artist));
        form.text(-1, "Genre:", {13, 120, 36, 9});
        genre_ = form.list(EntryControl::Genre, {52, 118, 120, 14});
        fillGenres();
        form.text(-1, "BPM:", {13, 141, 36, 9});
        tempo_ = form.edit(EntryControl::Tempo, {52, 139, 44, 13});
        tempo_->setAlignment(Qt::AlignHCenter);
        tempo_->setText(QString::fromUtf8(fixedToText(entry_.bpm, 2)));
        // Read back from the edit rather than taken from entry_.bpm: a stored tempo with more
        // decimals than the edit shows would otherwise look changed in store() although nobody
        // touched it.
        openingTempo_ = tempoOf(tempo_);
        form.place(new UpDownArrows([this](int direction) { stepTempo(direction); }), EntryControl::UpDown,
                   {97, 139, 10, 13});
        QPushButton* restore = form.button(EntryControl::Restore, "Restore", {142, 138, 50, 14});
        QPushButton* reset = form.button(EntryControl::Reset, "Reset", {198, 138, 50, 14});

        form.group("Regions", {6, 165, 250, 54});
        for (int n = 0; n < 5; ++n) {
            // Regions 1 to 3 fill the left column and 4 and 5 the right one: n = 4 gives x = 135
            // and y = 177 + 12 = 189.
            const int x = n < 3 ? 13 : 135, y = 177 + (n % 3) * 12;
            char caption[16];
            std::snprintf(caption, sizeof caption, "Region %d:", n + 1);
            form.text(-1, caption, {x, y, 40, 9});
            const char* span = joinText(durationText(int64_t(entry_.regions[n][0])), " - ",
                                        durationText(int64_t(entry_.regions[n][1])));
            form.text(EntryControl::Regions[n], span, {x + 42, y, 70, 9});
        }

        QPushButton* cancel = form.button(EntryControl::Cancel, "Cancel", {150, 222, 50, 14});
        QPushButton* ok = form.button(EntryControl::Ok, "OK", {206, 222, 50, 14});
        ok->setDefault(true);
        connect(restore, &QPushButton::clicked, this,
                [this] { tempo_->setText(QString::fromUtf8(fixedToText(entry_.detectedBpm, 2))); });
        connect(reset, &QPushButton::clicked, this, [this] { resetTempo(); });
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        connect(ok, &QPushButton::clicked, this, [this] { store(); });
        ok->setFocus();
    }

private:
    void valueRow(DialogBuilder& form, const char* caption, int id, const QString& value, int y)
    {
        form.text(-1, caption, {13, y, 40, 9});
        QLabel* label = form.text(id, "", {55, y, 195, 9});
        label->setText(value);
        label->setFixedWidth(form.pixels(QSize(195, 9)).width());
    }

    void fillGenres()
    {
        QStringList genres;
        // genreAt returns nullptr past the last genre, which ends the loop.
        for (uint32_t i = 0; const char* genre = genreAt(i); ++i)
            genres << QString::fromUtf8(genre);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(genres.begin(), genres.end(),
                         [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        // The items must be in place before the entry's genre is looked up. A genre that is not
        // listed gives index -1, which leaves the box without a selection.
        genre_->addItems(genres);
        // MatchFixedString compares without regard to case.
        genre_->setCurrentIndex(genre_->findText(recordText(entry_.genre), Qt::MatchFixedString));
    }

    void stepTempo(int direction)
    {
        // The step is one whole beat: 254.50 goes up to 255.00, and an empty edit counts as 0, so
        // either arrow brings it to 20.00.
        const double stepped = std::clamp(tempoOf(tempo_) + direction, LowestTempo, HighestTempo);
        tempo_->setText(QString::fromUtf8(fixedToText(stepped, 2)));
    }

    void resetTempo()
    {
        // Tempo and known flag are cleared together, which makes the entry one whose tempo BPM
        // AutoScan has yet to measure.
        entry_.bpm = 0.0;
        entry_.bpmKnown = 0;
        accept();
    }

    void store()
    {
        // Must come before the first write to entry_, or the snapshot would already hold the new
        // values.
        pushUndoSnapshot();
        const double tempo = tempoOf(tempo_);
        // A tempo outside the limits, such as the 0 of an empty edit, leaves the stored one as it
        // was.
        if (tempo >= LowestTempo && tempo <= HighestTempo)
            entry_.bpm = tempo;
        // Pressing OK on an untouched tempo must not mark it as known, so the flag is set only
        // when the number differs from the opening one.
        if (tempo != openingTempo_)
            entry_.bpmKnown = 1;
        storeText(entry_.genre, genre_->currentIndex() >= 0 ? genre_->currentText() : QString());
        storeText(entry_.title, title_->text());
        storeText(entry_.artist, artist_->text());
        // The pool record is built from the entry as it stands now, so this follows the field
        // writes. A path that the pool does not hold adds no record.
        updatePoolFromEntry(entry_);
        PlaylistModified = true;
        accept();
    }

    PlaylistEntry& entry_;
    QLineEdit* title_ = nullptr;
    QLineEdit* artist_ = nullptr;
    QComboBox* genre_ = nullptr;
    QLineEdit* tempo_ = nullptr;
    double openingTempo_ = 0.0;
};

}  // namespace

void showEntryProperties(QWidget* owner, int index)
{
    // The window's constructor indexes the array without a check, so the index and the slot's
    // present flag are tested here.
    if (index < 0 || index >= int(ThePlaylist.count) || index >= PlaylistSlots || !ThePlaylist.entries[index].present)
        return;
    EntryPropertiesWindow window(owner, index);
    window.exec();
}
