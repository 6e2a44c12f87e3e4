// Print jobs on printer device contexts. The PDF printer writes into a temporary file beside
// the target and renames it into place at EndDoc, so no half-written PDF is ever seen and an
// aborted or failed job leaves nothing. A CUPS printer's job goes through QPrinter, or to
// the installed print target.
#include "platform/print/job.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "platform/gdi/printer.h"
#include "platform/gdi/printpage_qt.h"
#include "platform/print/paper_qt.h"
#include "platform/print/printers.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/folder.h"
#include "platform/sys/lasterror.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;

namespace platform::print {

namespace {

// Tenths of a millimetre become pixels at this resolution for the metrics, and startPdf gives the
// writer the same value. The two must stay equal, or a program's device coordinates would no
// longer fit the page.
constexpr int kPdfDpi = 600;

// A function-local static, so it exists whenever it is first asked for, even during static
// initialisation. The reference lets installPrintTarget swap the owner in place; null means no
// target is installed.
std::unique_ptr<PrintTarget>& installedTarget() {
    static std::unique_ptr<PrintTarget> target;
    return target;
}

// Set by finishPdf only once the file has its final name, so a failed, aborted or empty job leaves
// the previous path. Each thread sees the path of its own last job.
thread_local std::string lastPdf;

// An inch is 254 tenths of a millimetre: a width of 2100 at 600 dpi gives 4960.6, rounded to 4961.
int pixels(int tenthsMm, int dpi) { return static_cast<int>(std::lround(tenthsMm * dpi / 254.0)); }

// The sheet of a settings record in tenths of a millimetre, turned for landscape.
std::pair<int, int> sheetOf(const DEVMODE& d) {
    int w = d.dmPaperWidth, h = d.dmPaperLength;
    // The record's own width and length stand for DMPAPER_USER and for a number the table does not
    // know; for a standard paper the table overrides whatever the record carries.
    if (d.dmPaperSize != DMPAPER_USER)
        if (const auto paper = standardPaper(d.dmPaperSize)) w = paper->width, h = paper->length;
    if (d.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
    return {w, h};
}

// The printer's printable offset in whole points, as the PDF writer places a page's margins;
// an offset that leaves nothing of the sheet to print on (twice it the sheet's side or more)
// is none.
std::pair<int, int> offsetPoints(const PrinterRecord& record, const DEVMODE& d) {
    const auto [w, h] = sheetOf(d);
    const PrintableOffset offset = printableOffset(record.deviceName);
    const auto inside = [](int tenths, int side) {
        // The product is taken in 64 bits, since the offset comes from a settings file and may be
        // large. On a side of 2100 an offset of 50 gives 14.17, so 14 points; 1050 is already half
        // the side and gives 0.
        return 2LL * tenths < side ? static_cast<int>(std::lround(tenths * 72 / 254.0)) : 0;
    };
    return {inside(offset.x, w), inside(offset.y, h)};
}

// The same in device pixels at 600 dpi.
std::pair<int, int> offsetPixels(const PrinterRecord& record, const DEVMODE& d) {
    const auto [x, y] = offsetPoints(record, d);
    // Going through whole points keeps the metrics in step with the writer's margins: 50 tenths
    // are 14 points and so 117 pixels, where a direct conversion would give 118 and shift the
    // drawing by a pixel.
    const auto device = [](int points) { return static_cast<int>(std::lround(points * kPdfDpi / 72.0)); };
    return {device(x), device(y)};
}

// The PDF printer's page at 600 dpi: the whole sheet printable, but for the printable offset
// set for the printer, kept clear on each side.
gdi::PrinterMetrics sheetMetrics(const PrinterRecord& record, const DEVMODE& d) {
    const auto [w, h] = sheetOf(d);
    const auto [offsetX, offsetY] = offsetPixels(record, d);
    gdi::PrinterMetrics m;
    m.dpiX = m.dpiY = kPdfDpi;
    m.physicalWidth = pixels(w, kPdfDpi);
    m.physicalHeight = pixels(h, kPdfDpi);
    m.offsetX = offsetX;
    m.offsetY = offsetY;
    // The offset is taken off both sides: 4961 pixels with an offset of 117 leave 4727.
    m.printableWidth = m.physicalWidth - 2 * offsetX;
    m.printableHeight = m.physicalHeight - 2 * offsetY;
    m.widthMm = static_cast<int>(std::lround(w / 10.0));
    m.heightMm = static_cast<int>(std::lround(h / 10.0));
    return m;
}

// Used both for the metrics and for the job itself, so the page a program measures is the page it
// later prints on.
void configure(QPrinter& printer, const PrinterRecord& record, const DEVMODE& d) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QString::fromStdString(record.deviceName));
    printer.setCopyCount(d.dmCopies);
    printer.setCollateCopies(d.dmCollate == DMCOLLATE_TRUE);
    printer.setPageSize(pageSizeOf(d));
    printer.setPageOrientation(orientationOf(d));
}

bool systemKnows(const PrinterRecord& record) {
    return !QPrinterInfo::printerInfo(QString::fromStdString(record.deviceName)).isNull();
}

// A system printer's page: its printable part against its sheet, from QPrinter.
gdi::PrinterMetrics systemMetrics(const PrinterRecord& record, const DEVMODE& d) {
    QPrinter printer(QPrinter::HighResolution);
    configure(printer, record, d);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    gdi::PrinterMetrics m;
    m.dpiX = m.dpiY = printer.resolution();
    m.physicalWidth = static_cast<int>(std::lround(paper.width()));
    m.physicalHeight = static_cast<int>(std::lround(paper.height()));
    // The offset is the distance from the sheet's corner to the printable corner, whatever origin
    // QPrinter gives the two rectangles.
    m.offsetX = static_cast<int>(std::lround(page.left() - paper.left()));
    m.offsetY = static_cast<int>(std::lround(page.top() - paper.top()));
    m.printableWidth = static_cast<int>(std::lround(page.width()));
    m.printableHeight = static_cast<int>(std::lround(page.height()));
    const QSizeF mm = printer.paperRect(QPrinter::Millimeter).size();
    m.widthMm = static_cast<int>(std::lround(mm.width()));
    m.heightMm = static_cast<int>(std::lround(mm.height()));
    return m;
}

gdi::PrinterMetrics metricsOf(const PrinterRecord& record, const DEVMODE& d) {
    // An installed target takes precedence over the system, so even a CUPS printer then gets the
    // computed sheet. The system is asked last, only for a CUPS printer that may need it.
    if (record == builtInPrinter() || installedTarget() || record.driverName != "CUPS" || !systemKnows(record))
        return sheetMetrics(record, d);
    return systemMetrics(record, d);
}

// A document name as a file name: no folder separators or control characters, never empty
// or hidden.
std::string fileNameOf(std::string_view docName) {
    std::string name;
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there,
    // compare below 0x20 and turn into underscores. "a/b" becomes "a_b".
    for (const char c : docName) name += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
    // Counted in bytes. It leaves room for the leading dot, process number, counter and extension
    // that callers add, within the usual 255-byte limit on a file name.
    if (name.size() > 200) name.resize(200);
    return name;
}

// The PDF printer's folder, $ORBEL_HOME/print, the user's own and owner only.
std::optional<fs::path> pdfFolder() {
    const fs::path folder = sys::dataFolder() / "print";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    // lstat does not follow a symbolic link, so a link in the folder's place is refused, as is a
    // folder of another user. The mode is then put right for a folder that existed before with
    // other permissions.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
    return folder;
}

bool nameTaken(const fs::path& p) {
    std::error_code ec;
    // The link itself is looked at, not what it points to, so a dangling symbolic link counts as
    // taken too.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// One device context's print job. start opens it, startPage and endPage bracket each page, and end
// or abort closes it and returns the object to its idle state, so the same context can start
// another. The output goes to pdf_, printer_ or picture_, whichever start set up; record_ and
// settings_ stay as they were when the context was made.
class Job : public gdi::PrintSurface {
public:
    Job(PrinterRecord record, const DEVMODE& settings) : record_(std::move(record)), settings_(settings) {}
    // A context dropped in the middle of a job ends as an abort, so its temporary file goes too.
    // With no job running, abort has nothing to undo.
    ~Job() override { abort(); }

    // Null between pages although the painter lives on, so there is a painter to draw with only
    // from startPage to endPage.
    QPainter* pagePainter() override { return inPage_ ? painter_.get() : nullptr; }

    int start(const DOCINFO& info) {
        // A second start is refused and leaves the running job untouched.
        if (started_) {
            sys::SetLastError(sys::ERROR_ACCESS_DENIED);
            return SP_ERROR;
        }
        docName_ = info.lpszDocName ? info.lpszDocName : "";
        const bool ok = record_ == builtInPrinter() ? startPdf(info) : startSystem();
        if (!ok) {
            // started_ is still false here, so abort does not report an end to a target that never
            // accepted the job.
            abort();
            return SP_ERROR;
        }
        started_ = true;
        static std::atomic<int> jobs{0};
        // Job numbers start at 1 and are shared by all contexts; a failed start uses none up.
        return ++jobs;
    }

    int startPage() {
        if (!started_ || inPage_) return SP_ERROR;
        // The painter begins with the first page, not with the job. Beginning it already opens
        // page one, so newPage is called only for later pages: three pages take one begin and two
        // newPage calls.
        if (!painter_) {
            painter_ = std::make_unique<QPainter>();
            if (!painter_->begin(device())) {
                painter_.reset();
                sys::SetLastError(pdf_ ? sys::ERROR_ACCESS_DENIED : sys::ERROR_INVALID_PRINTER_NAME);
                return SP_ERROR;
            }
        } else if (!newPage()) {
            return SP_ERROR;
        }
        // Pictures as they are: no lossy compression of a map's pixels.
        painter_->setRenderHint(QPainter::LosslessImageRendering, true);
        inPage_ = true;
        // Counted once the page is really open; finishSystem hands the total to the installed
        // target.
        ++pages_;
        return 1;
    }

    int endPage() {
        if (!inPage_) return SP_ERROR;
        // Only the flag changes. The page break waits for the next startPage, so the last page is
        // not followed by a blank one.
        inPage_ = false;
        return 1;
    }

    int end() {
        if (!started_) return SP_ERROR;
        inPage_ = false;
        // Noted before the painter goes, since finishPdf needs to know whether any page was begun.
        const bool painted = painter_ != nullptr;
        // The painter must end while its device still exists; ending it is what completes the
        // output. A page still open is closed with it.
        if (painter_) painter_->end();
        painter_.reset();
        bool ok = true;
        if (pdf_) ok = finishPdf(painted);
        else finishSystem(true);
        reset();
        if (!ok) {
            sys::SetLastError(sys::ERROR_ACCESS_DENIED);
            return SP_ERROR;
        }
        return 1;
    }

    void abort() {
        inPage_ = false;
        if (painter_) painter_->end();
        painter_.reset();
        if (pdf_) {
            // The order matters: the writer uses the file and goes first, then the file is closed,
            // and only then is it removed by name. reset clears temporary_, so it has to come
            // after.
            pdf_.reset();
            if (file_) file_->close();
            file_.reset();
            if (!temporary_.empty()) sys::removeFile(temporary_);
        } else if (started_) {
            finishSystem(false);
        }
        reset();
    }

    bool started() const { return started_; }

private:
    QPaintDevice* device() {
        if (pdf_) return pdf_.get();
        if (printer_) return printer_.get();
        // Reached when neither a writer nor a printer was made, which is the case of an installed
        // target.
        return &picture_;
    }

    bool newPage() {
        if (pdf_) return pdf_->newPage();
        if (printer_) return printer_->newPage();
        // A picture has no page breaks; only pages_ tells how many pages were drawn.
        return true;
    }

    bool startPdf(const DOCINFO& info) {
        std::optional<fs::path> folder;
        if (info.lpszOutput && *info.lpszOutput) {
            // Made absolute at once, so a later change of the working directory does not move the
            // target and parent_path names a real folder.
            target_ = sys::absolutePath(sys::fromText(info.lpszOutput));
            folder = target_.parent_path();
            autoName_ = false;
        } else {
            folder = pdfFolder();
            autoName_ = true;
        }
        if (!folder || sys::probeFolderWritable(*folder) != 0) {
            sys::SetLastError(sys::ERROR_ACCESS_DENIED);
            return false;
        }
        // Only a first choice, as nothing reserves the name; finishPdf settles it at the rename.
        if (autoName_) target_ = freeName(*folder, 1);
        static std::atomic<unsigned> count{0};
        // It lies in the target's own folder because a rename works only within one file system.
        // Process number and counter keep jobs apart: document "map" in process 4711 may get
        // ".map.4711.1.tmp".
        temporary_ = *folder / ("." + fileNameOf(docName_) + "." + std::to_string(::getpid()) + "." +
                                std::to_string(++count) + ".tmp");
        file_ = std::make_unique<QFile>(QString::fromStdString(temporary_.string()));
        // NewOnly makes the open fail if the name exists, so no existing file is overwritten.
        if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file_.reset();
            temporary_.clear();
            sys::SetLastError(sys::ERROR_ACCESS_DENIED);
            return false;
        }
        file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        pdf_ = std::make_unique<QPdfWriter>(file_.get());
        pdf_->setResolution(kPdfDpi);
        pdf_->setTitle(QString::fromStdString(docName_));
        pdf_->setCreator(QStringLiteral("Orbel GIS"));
        // The printable offset as the sheet's margins: device (0, 0) is the printable part's
        // corner, as on a printer that cannot print to the edge.
        const auto [x, y] = offsetPoints(record_, settings_);
        pdf_->setPageLayout(QPageLayout(pageSizeOf(settings_), orientationOf(settings_), QMarginsF(x, y, x, y)));
        return true;
    }

    // Counts up from the given number: with map-1.pdf and map-2.pdf present, a search from 1 gives
    // map-3.pdf. The answer holds only for the moment of the look.
    fs::path freeName(const fs::path& folder, int from) const {
        for (int n = from;; ++n) {
            fs::path p = folder / (fileNameOf(docName_) + "-" + std::to_string(n) + ".pdf");
            if (!nameTaken(p)) return p;
        }
    }

    bool finishPdf(bool painted) {
        pdf_.reset();  // the writer has finished the file when its painter ended
        // Qt's buffer goes to the system first, then the system's to the disk, and both before the
        // rename. Otherwise a crash could leave the final name on an incomplete file.
        bool ok = file_ && file_->flush() && ::fsync(file_->handle()) == 0;
        if (file_) file_->close();
        file_.reset();
        if (!painted) {
            // A job without a page prints nothing.
            sys::removeFile(temporary_);
            return true;
        }
        if (ok) {
            if (autoName_) {
                // The name taken first may have been taken since: the next free one then.
                int err = sys::renameNoReplace(temporary_, target_);
                // Only a name collision is tried again; another error ends the loop and fails the
                // job. freeName may skip ahead of n when further names are taken.
                for (int n = 2; err == EEXIST && n < 100000; ++n) {
                    target_ = freeName(target_.parent_path(), n);
                    err = sys::renameNoReplace(temporary_, target_);
                }
                ok = err == 0;
            } else {
                // A path the program named itself is replaced if it exists, unlike an automatic
                // name.
                ok = sys::replaceFileWith(target_, temporary_) == 0;
            }
        }
        if (!ok) {
            sys::removeFile(temporary_);
            return false;
        }
        // After the rename, so that the new directory entry reaches the disk as well as the
        // contents.
        sys::flushFolder(target_.parent_path());
        lastPdf = target_.string();
        return true;
    }

    bool startSystem() {
        job_ = JobSettings{record_.deviceName, docName_, settings_.dmCopies, settings_.dmCollate == DMCOLLATE_TRUE,
                           settings_.dmPaperSize, settings_.dmPaperWidth, settings_.dmPaperLength,
                           settings_.dmOrientation == DMORIENT_LANDSCAPE, 0};
        // A record with a standard paper may carry zero width and length, so the table's values
        // are filled in. They stay in portrait order, A4 as 2100 by 2970, with landscape passed as
        // a flag.
        if (const auto paper = standardPaper(settings_.dmPaperSize)) {
            job_.paperWidth = paper->width;
            job_.paperLength = paper->length;
        }
        if (auto& target = installedTarget()) {
            if (!target->begin(job_)) {
                sys::SetLastError(sys::ERROR_PRINT_CANCELLED);
                return false;
            }
            // Set only after the target accepted the job, so end is not called for one it refused.
            recorded_ = true;
            return true;
        }
        // Asked again here, since the printer may have left the system after the context was made.
        if (record_.driverName != "CUPS" || !systemKnows(record_)) {
            sys::SetLastError(sys::ERROR_INVALID_PRINTER_NAME);
            return false;
        }
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        configure(*printer_, record_, settings_);
        printer_->setDocName(QString::fromStdString(docName_));
        return true;
    }

    void finishSystem(bool finished) {
        if (printer_ && !finished) printer_->abort();
        printer_.reset();
        // The target may have been taken out while the job ran, so it is checked again before the
        // call.
        if (recorded_ && installedTarget()) {
            job_.pages = pages_;
            installedTarget()->end(job_, finished);
        }
        recorded_ = false;
    }

    // Leaves record_, settings_ and docName_ alone; start sets the document name anew.
    void reset() {
        started_ = false;
        inPage_ = false;
        pages_ = 0;
        temporary_.clear();
        picture_ = QPicture();
    }

    PrinterRecord record_;
    DEVMODE settings_;
    std::string docName_;
    bool started_ = false;
    bool inPage_ = false;
    int pages_ = 0;
    std::unique_ptr<QPainter> painter_;
    // The PDF printer's job.
    std::unique_ptr<QFile> file_;
    // Non-null also marks the job as a PDF one: end, abort, device and newPage choose their path
    // by it.
    std::unique_ptr<QPdfWriter> pdf_;
    fs::path temporary_;
    fs::path target_;
    bool autoName_ = true;
    // A system printer's job, or the installed target's (drawn into a picture).
    std::unique_ptr<QPrinter> printer_;
    QPicture picture_;
    JobSettings job_;
    bool recorded_ = false;
};

// Null for a context without a print surface or with one of another class; the callers answer
// SP_ERROR then.
Job* jobOf(gdi::DeviceContext& dc) { return dynamic_cast<Job*>(dc.printSurface()); }

// The settings a context is made in: the current ones with the named fields of the given
// record that the printer takes.
DEVMODE settingsFor(const PrinterRecord& record, const DEVMODE* given) {
    DEVMODE d = currentSettings(record.deviceName).value_or(DEVMODE{});
    if (given) {
        // When settingsWith gives no answer, the current settings stand as a whole.
        if (auto m = settingsWith(record.deviceName, *given)) d = *m;
    }
    return d;
}

std::optional<gdi::PrinterMetrics> metricsOfDevice(std::string_view device) {
    const auto record = device.empty() ? std::optional<PrinterRecord>(defaultPrinter()) : printerRecord(device);
    // The second lookup matters for an empty name: the default printer's record must itself be a
    // listed one.
    if (!record || !printerRecord(record->deviceName)) return std::nullopt;
    return metricsOf(*record, settingsFor(*record, nullptr));
}

// CreateIC answers the printers this library knows, in their current settings.
const bool metricsInstalled = [] {
    gdi::installPrinterMetricsSource(&metricsOfDevice);
    return true;
}();

}  // namespace

std::unique_ptr<gdi::DeviceContext> CreateDC(std::string_view, std::string_view device, std::string_view,
                                             const DEVMODE* settings) {
    const auto record = device.empty() ? std::optional<PrinterRecord>(defaultPrinter()) : printerRecord(device);
    if (!record || !printerRecord(record->deviceName)) {
        sys::SetLastError(sys::ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // One snapshot serves both the metrics and the job, so later changes to the printer's current
    // settings do not reach this context.
    const DEVMODE d = settingsFor(*record, settings);
    return gdi::DeviceContext::printer(metricsOf(*record, d), std::make_shared<Job>(*record, d));
}

int StartDoc(gdi::DeviceContext& dc, const DOCINFO& info) {
    Job* job = jobOf(dc);
    if (!job) {
        sys::SetLastError(sys::ERROR_INVALID_PRINTER_NAME);
        return SP_ERROR;
    }
    return job->start(info);
}

int StartPage(gdi::DeviceContext& dc) {
    Job* job = jobOf(dc);
    return job ? job->startPage() : SP_ERROR;
}

int EndPage(gdi::DeviceContext& dc) {
    Job* job = jobOf(dc);
    return job ? job->endPage() : SP_ERROR;
}

int EndDoc(gdi::DeviceContext& dc) {
    Job* job = jobOf(dc);
    return job ? job->end() : SP_ERROR;
}

int AbortDoc(gdi::DeviceContext& dc) {
    Job* job = jobOf(dc);
    // Without a running job there is nothing to abort, and the caller is told so; Job::abort
    // itself would pass over that silently.
    if (!job || !job->started()) return SP_ERROR;
    job->abort();
    return 1;
}

// Refuses every escape, whatever its number.
int Escape(gdi::DeviceContext&, int, int, const void*, void*) { return SP_ERROR; }

std::string lastPdfFile() { return lastPdf; }

std::unique_ptr<PrintTarget> installPrintTarget(std::unique_ptr<PrintTarget> target) {
    // After the swap the parameter holds the previous target, which goes back to the caller with
    // its ownership. Passing null removes the target, and jobs started afterwards go to the system
    // again.
    installedTarget().swap(target);
    return target;
}

}  // namespace platform::print
