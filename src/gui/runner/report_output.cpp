// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/runner/report_output.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <stdexcept>

#include "core/run/test_run.h"
#include "gui/ui/controls/report_box.h"
#include "gui/ui/guard.h"
#include "gui/ui/text.h"

namespace miravel::runner {
namespace {

// Every heading line and proposed file name needs the report's summary, so asking for one before
// the report is shown throws std::logic_error rather than inventing values.
const run::ReportSummary& Summary(const run::TestRun& run) {
  if (!run.reportSummary()) throw std::logic_error("The report is not shown");
  return *run.reportSummary();
}

// The moment the report was shown, through whole milliseconds since the epoch, as a QDateTime in
// local time; anything finer than a millisecond is dropped.
QDateTime ShownAt(const run::ReportSummary& summary) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(summary.shown_at.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(ms.count());
}

// The sizes on paper, in points.
constexpr qreal kTitlePoints = 14;
constexpr qreal kTextPoints = 10;

// [[noreturn]] lets a failing branch end with Fail and no return after it, as where the "appeared"
// message is chosen before the general one.
[[noreturn]] void Fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// The PDF gets the title and the application as creator in its properties, A4 pages, and the same
// layout as printing, since both go through PrintReport.
void WritePdf(QTextDocument& document, QIODevice& out, const QString& title) {
  QPdfWriter writer(&out);
  writer.setTitle(title);
  writer.setCreator(ui::ApplicationTitle());
  writer.setPageSize(QPageSize(QPageSize::A4));
  PrintReport(document, writer);
}

}  // namespace

// Nine lines in a fixed order; the two yes/no facts come out as "да" or "нет".
QStringList ReportHeading(const run::TestRun& run) {
  const run::ReportSummary& s = Summary(run);
  return {
      QStringLiteral("Ф.И.О.: ") + ui::FromCp1251(run.fullName()),
      QStringLiteral("Группа: ") + ui::FromCp1251(run.group()),
      QStringLiteral("Тест: ") + ui::FromCp1251(run.header().title),
      QStringLiteral("Дата и время: ") + ShownAt(s).toString(QStringLiteral("dd.MM.yyyy HH:mm")),
      QStringLiteral("Вопросов: ") + QString::number(s.questions),
      QStringLiteral("Правильных ответов: ") + QString::number(s.right),
      QStringLiteral("Неправильных ответов: ") + QString::number(s.wrong),
      QStringLiteral("Время истекло: ") + (s.time_ran_out ? QStringLiteral("да") : QStringLiteral("нет")),
      QStringLiteral("Журнал ответов изменен в обход программы: ") +
          (s.journal_changed ? QStringLiteral("да") : QStringLiteral("нет")),
  };
}

std::unique_ptr<QTextDocument> ReportDocument(const run::TestRun& run, const ui::ReportBox& box) {
  auto document = std::make_unique<QTextDocument>();
  // The family of the report box's font is kept so that paper matches the screen; only the size
  // becomes kTextPoints.
  QFont font = box.font();
  font.setPointSizeF(kTextPoints);
  document->setDefaultFont(font);
  QTextCursor cursor(document.get());
  // One edit block, so the document takes every insertion as a single change.
  cursor.beginEditBlock();

  QTextCharFormat title;
  title.setFontWeight(QFont::Bold);
  title.setFontPointSize(kTitlePoints);
  cursor.setBlockCharFormat(title);
  cursor.insertText(QStringLiteral("Отчет о выполнении теста"), title);
  // The heading and the report in black unless a line has a colour of its own.
  QTextCharFormat plain;
  plain.setForeground(QColor(Qt::black));
  for (const QString& line : ReportHeading(run)) {
    // Each heading line starts a new block in the plain format, so the title's bold 14-point
    // format does not carry over.
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(line, plain);
  }
  // An empty block parts the heading from the report's lines.
  cursor.insertBlock(QTextBlockFormat(), plain);

  const int lines = box.lineCount();
  for (int k = 0; k < lines; ++k) {
    // A fresh format for each line, so a line takes only its own colour from the box.
    QTextCharFormat coloured;
    coloured.setForeground(box.lineColor(k));
    cursor.insertBlock(QTextBlockFormat(), coloured);
    cursor.insertText(box.lineText(k), coloured);
  }
  cursor.endEditBlock();
  return document;
}

// For example "A/B. " becomes "A_B. ", then loses the trailing blank and dot to give "A_B";
// "con.txt" becomes "_con.txt".
QString SafeFileName(QString name) {
  for (QChar& c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'_';
  }
  while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'.')) name.chop(1);
  // Windows keeps these names for devices, whatever follows a dot.
  static const QRegularExpression device(QStringLiteral(R"(^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]) *(\.|$))"),
                                         QRegularExpression::CaseInsensitiveOption);
  // Trimming can empty a name: ". ." ends as "" and so as "_".
  if (name.isEmpty() || device.match(name).hasMatch()) name.prepend(u'_');
  return name;
}

QString ReportFileName(const run::TestRun& run) {
  const run::ReportSummary& s = Summary(run);
  // Long names are cut, so that the whole name keeps within what file
  // systems take.
  constexpr qsizetype kPart = 80;
  // Trimmed before the cut, so leading blanks do not use up the 80 characters.
  const QString name = ui::FromCp1251(run.fullName()).trimmed().left(kPart);
  const QString group = ui::FromCp1251(run.group()).trimmed().left(kPart);
  const QString date = ShownAt(s).toString(QStringLiteral("yyyy-MM-dd"));
  // ".pdf" is added after the cleaning, so trailing dots and blanks are removed from the base name
  // only.
  return SafeFileName(name + QStringLiteral(" - ") + group + QStringLiteral(" - ") + date) + QStringLiteral(".pdf");
}

void PrintReport(QTextDocument& document, QPagedPaintDevice& device) { document.print(&device); }

void SaveReportPdf(QTextDocument& document, const QString& file, bool replace, const QString& title) {
  const QString shown =
      QStringLiteral("«") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) + QStringLiteral("»");
  if (replace) {
    // Written beside it and renamed over it once whole: a failure leaves the
    // old file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
      Fail(QStringLiteral("Не удалось сохранить отчет в файл ") + shown + QStringLiteral(": ") + out.errorString());
    WritePdf(document, out, title);
    // The commit renames the finished file into place; if it fails, the old file is untouched.
    if (!out.commit())
      Fail(QStringLiteral("Не удалось сохранить отчет в файл ") + shown + QStringLiteral(": ") + out.errorString());
    return;
  }
  QFile out(file);
  // NewOnly makes the open fail if a file came into being after the dialog, so that file is never
  // written over.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    const QFileInfo there(file);
    // isSymLink also catches a link whose target is gone, which exists() reports as absent.
    if (there.exists() || there.isSymLink())
      Fail(QStringLiteral("Файл ") + shown +
           QStringLiteral(" появился, пока выбиралось имя; отчет не записан поверх него. Сохраните его еще раз"));
    Fail(QStringLiteral("Не удалось создать файл ") + shown + QStringLiteral(": ") + out.errorString());
  }
  WritePdf(document, out, title);
  const bool written = out.error() == QFileDevice::NoError && out.flush();
  // The error text is taken before close, while it still tells why writing or flushing failed.
  const QString error = out.errorString();
  out.close();
  if (!written || out.error() != QFileDevice::NoError) {
    // The file was created by this call, so removing it takes away nothing that was there before.
    out.remove();
    Fail(QStringLiteral("Не удалось сохранить отчет в файл ") + shown + QStringLiteral(": ") + error);
  }
}

}  // namespace miravel::runner
