#pragma once
// Turns the template's views into prepared items for one printing of their band:
// evaluates texts, fields and conditions, applies what scripts changed, measures what
// stretching needs and, once the band is placed, lays out text, pictures and barcodes
// at their final boxes on the page.

#include "engine/graphics/barcode.h"
#include "engine/graphics/picture.h"
#include "engine/graphics/picture_catalog.h"
#include "engine/layout/band_geometry.h"
#include "engine/layout/report_context.h"
#include "engine/model/view.h"
#include "engine/script/interpreter.h"
#include "engine/script/memo_expansion.h"
#include "engine/text/text_layouter.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pt::engine::layout {

// One view evaluated for one printing, before it has its place on the page.
struct RenderedView {
    const model::View* view = nullptr;
    PlacedObject geometry;  // relative to the band
    PreparedItem item;      // name, fill, frame and content without page positions
    // Memos: the text and style laid out once the box is final.
    bool isText = false;
    std::string text;
    TextStyle style;
    bool suppressRepeated = false;  // shown empty when it equals the last value shown
    std::optional<double> number;   // a numeric display's value, for spreadsheets
    std::string numberFormat;
    // Pictures and barcodes: laid out once the box is final.
    std::shared_ptr<const PictureSource> picture;
    PictureFit pictureFit;
    std::optional<BarcodeSpec> barcode;
    const model::Subreport* subreport = nullptr;
};

class ViewRenderer {
public:
    ViewRenderer(script::Interpreter& interpreter, ReportContext& context, const TextLayouter& layouter,
                 const PropertyOverrides& overrides, ErrorSink& errors);

    // The memo's text split into literal parts and expressions, compiled once.
    const script::CompiledMemo& compiledMemo(const model::View& view, const std::string& text);

    bool isVisible(const model::View& view) const;
    // Evaluates a view (nullopt when it does not print: invisible, not printable).
    std::optional<RenderedView> render(const model::View& view);
    // Lays out the content at the view's final page box (item.box set by the caller).
    void finish(RenderedView& rendered);

    // New pass: repeated values are shown again.
    void resetSuppression() { lastShown_.clear(); }

    // A pass that only counts pages: `finish` leaves contents unplaced (boxes are final
    // all the same), as nothing reads them.
    void setSketching(bool sketching) { sketching_ = sketching; }

    // The report's pictures, each opened once however often it prints.
    PictureCatalog& pictures() { return pictures_; }

private:
    void renderMemo(const model::View& view, const model::Memo& memo, RenderedView& out);
    void renderPicture(const model::View& view, const model::Picture& picture, RenderedView& out);
    void renderCheckBox(const model::View& view, const model::CheckBox& box, RenderedView& out);
    void renderBarcode(const model::View& view, RenderedView& out);
    // What a memo's design fixes for the whole run, gathered once instead of per row.
    struct MemoSetup {
        script::MemoFormatting formatting;
        std::vector<std::string> highlightConditions;
    };
    const MemoSetup& memoSetup(const model::Memo& memo);

    std::optional<Variant> fieldValue(const model::View& view) const;
    const Variant* overrideOf(const model::View& view, std::string_view property) const;
    FontSpec effectiveFont(const model::View& view) const;

    script::Interpreter& interpreter_;
    ReportContext& context_;
    const TextLayouter& layouter_;
    const PropertyOverrides& overrides_;
    // Compiled once per view and text (scripts may give a memo another text).
    std::map<const model::View*, std::map<std::string, script::CompiledMemo, std::less<>>> compiled_;
    std::map<const model::View*, std::string> lastShown_;  // SuppressRepeated
    std::unordered_map<const model::Memo*, MemoSetup> memoSetups_;
    PictureCatalog pictures_;
    // A template's own picture prints the same on every page: looked up by the view's
    // design, not by its bytes (a logo of 500 KB was copied and compared on each page).
    std::unordered_map<const model::Picture*, std::shared_ptr<const PictureSource>> designedPictures_;
    bool sketching_ = false;
};

}  // namespace pt::engine::layout
