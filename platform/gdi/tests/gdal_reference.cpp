/*
 * Cuts reference windows out of raster files with GDALTranslate and turns whatever GDAL reports
 * into a gtest failure. Both gdalTranslate overloads register the drivers, install a Reports as
 * GDAL's error handler and call translate, which opens the source, parses the options and makes
 * the cut. One overload then closes the result to finish the target file; the other cuts to the
 * MEM driver and reads the pixels back. Reports is declared before the dataset in both, so the
 * dataset is closed while the handler is still in place.
 */
#include "platform/gdi/tests/gdal_reference.h"

#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace gdaltest {

namespace {

void registerDrivers() {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
}

// What GDAL reports while it cuts, kept for the failure instead of printed (the tests of
// failures would fill the standard error). A warning fails the cut too: the reference is
// then not what the options ask for.
class Reports {
public:
    Reports() {
        CPLPushErrorHandlerEx(&Reports::keep, this);
        // Forgets the last error of an earlier call, which failure() would otherwise quote when
        // nothing was collected here.
        CPLErrorReset();
    }
    // Pops whatever handler is on top, so Reports objects must end in the reverse order of their
    // making.
    ~Reports() { CPLPopErrorHandler(); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    bool any() const { return !text_.empty(); }

    ::testing::AssertionResult failure(const std::string& what, const std::string& name) const {
        // The collected text comes first; GDAL's last error message is the fallback for a failure
        // that reached no handler.
        const char* last = CPLGetLastErrorMsg();
        return ::testing::AssertionFailure() << "GDAL " << what << " " << name << ": "
                                             << (any() ? text_ : last && *last ? last : "no message");
    }

private:
    static void CPL_STDCALL keep(CPLErr level, CPLErrorNum, const char* message) {
        // CE_None and CE_Debug rank below CE_Warning, so debug output does not fail a cut.
        if (level < CE_Warning) return;
        auto* self = static_cast<Reports*>(CPLGetErrorHandlerUserData());
        if (!self->text_.empty()) self->text_ += "; ";
        self->text_ += message ? message : "";
    }

    std::string text_;
};

struct CloseDataset {
    void operator()(GDALDatasetH ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<std::remove_pointer_t<GDALDatasetH>, CloseDataset>;

// The source opened and the options run on it.
::testing::AssertionResult translate(const std::string& source, const std::string& target,
                                     const std::vector<std::string>& options, const Reports& reports, Dataset& out) {
    // GDAL_OF_VERBOSE_ERROR makes a failed open raise an error, which gives the failure its words.
    const Dataset in(GDALOpenEx(source.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr,
                                nullptr, nullptr));
    if (!in) return reports.failure("cannot open", source);
    // GDAL takes a null-terminated list; the pointers lead into the strings of options, which must
    // stay unchanged until the parse below.
    std::vector<char*> argv;
    for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
    argv.push_back(nullptr);
    GDALTranslateOptions* parsed = GDALTranslateOptionsNew(argv.data(), nullptr);
    if (!parsed) return reports.failure("refuses the options for", source);
    int usageError = 0;
    out.reset(GDALTranslate(target.c_str(), in.get(), parsed, &usageError));
    GDALTranslateOptionsFree(parsed);
    // A cut that only raised a warning leaves its dataset in out, and the caller's Dataset closes
    // it.
    if (!out || reports.any()) return reports.failure("cannot cut", source);
    return ::testing::AssertionSuccess();
}

}  // namespace

// Right and bottom are exclusive: left 10 and right 30 give -srcwin a width of 20.
std::vector<std::string> windowOptions(const platform::gdi::ImageWindow& w, int bands) {
    // -epo: a window not wholly inside the source is refused, where GDAL would pad it.
    std::vector<std::string> options = {"-r", "nearest", "-epo"};
    for (int b = 1; b <= bands; ++b) options.insert(options.end(), {"-b", std::to_string(b)});
    options.insert(options.end(), {"-srcwin", std::to_string(w.left), std::to_string(w.top),
                                   std::to_string(w.right - w.left), std::to_string(w.bottom - w.top), "-outsize",
                                   std::to_string(w.outWidth), std::to_string(std::abs(w.outHeight))});
    return options;
}

::testing::AssertionResult gdalTranslate(const std::string& source, const std::string& target,
                                         const std::vector<std::string>& options) {
    registerDrivers();
    const Reports reports;
    Dataset cut;
    if (::testing::AssertionResult ok = translate(source, target, options, reports, cut); !ok) return ok;
    // The file is complete only once closed.
    cut.reset();
    // Closing may raise errors of its own, after the check in translate has passed, so the reports
    // are looked at again.
    if (reports.any()) return reports.failure("cannot write", target);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult gdalTranslate(const std::string& source, const std::vector<std::string>& options,
                                         GdalPixels& out) {
    registerDrivers();
    const Reports reports;
    // Emptied first, so that a failed cut leaves no pixels from an earlier call.
    out = {};
    std::vector<std::string> toMemory = options;
    toMemory.insert(toMemory.end(), {"-of", "MEM"});
    Dataset cut;
    if (::testing::AssertionResult ok = translate(source, "", toMemory, reports, cut); !ok) return ok;
    const int width = GDALGetRasterXSize(cut.get());
    const int height = GDALGetRasterYSize(cut.get());
    const int bands = GDALGetRasterCount(cut.get());
    for (int b = 1; b <= bands; ++b)
        if (const GDALDataType type = GDALGetRasterDataType(GDALGetRasterBand(cut.get(), b)); type != GDT_Byte)
            return ::testing::AssertionFailure() << "GDAL cut band " << b << " of " << source << " as "
                                                 << GDALGetDataTypeName(type) << ", not bytes";
    // The cast comes first so that the whole product is computed in std::size_t, not int.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * bands);
    // The spacings interleave the bands: with 3 bands and width 4, the second band of pixel (2, 1)
    // lands at 1 * 12 + 2 * 3 + 1 = 19.
    if (GDALDatasetRasterIO(cut.get(), GF_Read, 0, 0, width, height, bytes.data(), width, height, GDT_Byte, bands,
                            nullptr, bands, width * bands, 1) != CE_None || reports.any())
        return reports.failure("cannot read the window of", source);
    out = {width, height, bands, std::move(bytes)};
    return ::testing::AssertionSuccess();
}

}  // namespace gdaltest
