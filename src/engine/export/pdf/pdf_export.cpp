/*
 * Turns prepared pages into PDF objects as each page arrives, and writes the document-level
 * objects at the end. PdfWriter forwards every call to its Document. For each page, Document
 * paints it, then writes its content stream, page dictionary, Part structure element with its
 * subtree, and its array of the parent tree, and records these object numbers in parallel per-page
 * vectors. The catalog, page tree, structure tree root and Document element get their numbers in
 * the constructor, but their bodies are written only in finish, after the font subsets, metadata,
 * output intent and information dictionary.
 */
#include "engine/export/pdf/pdf_export.h"

#include "engine/export/pdf/pdf_fonts.h"
#include "engine/export/pdf/pdf_images.h"
#include "engine/export/pdf/pdf_metadata.h"
#include "engine/export/pdf/pdf_objects.h"
#include "engine/export/pdf/pdf_outline.h"
#include "engine/export/pdf/pdf_page_painter.h"
#include "engine/export/pdf/pdf_structure.h"

#include <vector>

namespace pt::engine {

namespace {

using namespace pdf;

// Lists the font and XObject resource names the painter used, each with a reference to its object;
// a page with neither gets the empty dictionary "<< >>".
std::string resourceDictionary(const PaintedPage& painted)
{
    std::string d = "<<";
    if (!painted.fonts.empty()) {
        d += " /Font <<";
        for (const auto& [res, id] : painted.fonts)
            d += " /" + res + " " + ref(id);
        d += " >>";
    }
    if (!painted.xobjects.empty()) {
        d += " /XObject <<";
        for (const auto& [res, id] : painted.xobjects)
            d += " /" + res + " " + ref(id);
        d += " >>";
    }
    d += " >>";
    return d;
}

}  // namespace

class PdfWriter::Document {
public:
    explicit Document(const PdfSettings& settings) : settings_(settings)
    {
        // Pages and Part elements refer to these four objects long before finish can write their
        // bodies, so their numbers are reserved here.
        catalog_ = objects_.allocateDeferred();
        pages_ = objects_.allocateDeferred();
        structRoot_ = objects_.allocateDeferred();
        documentElement_ = objects_.allocateDeferred();
    }

    // Painting comes first because the structure needs painted.tagged and the page dictionary
    // needs the painted units and resources; reading_ is the same object for every page.
    void addPage(const PreparedPage& page)
    {
        DocumentResources resources{objects_, fonts_, images_};
        const std::vector<bool> runningHeadings = runningColumnHeadings(page);
        PaintedPage painted = paintPage(page, resources, runningHeadings);

        int pageObj = objects_.allocate();
        int contentObj = objects_.allocate();
        const std::vector<StructNode> structure = pageStructure(page, painted.tagged, reading_);
        // A page with nothing to read (blank, or only furniture) has no Part: an empty
        // structure element would tell a reader nothing.
        const int partObj = structure.empty() ? 0 : objects_.allocate();
        int parentsObj = objects_.allocate();
        // The page's index in pageObjects_ is its key in the parent tree: the first page gets 0,
        // the second 1, matching the /Nums pairs finish writes from parentArrays_.
        int structParents = static_cast<int>(pageObjects_.size());
        pageObjects_.push_back(pageObj);
        if (partObj != 0)
            partElements_.push_back(partObj);
        parentArrays_.push_back(parentsObj);
        outline_.addPage(pageObj, page, painted.units);

        objects_.setCompressedStream(contentObj, "", painted.content, Packing::Fast);
        const PageUnits& units = painted.units;
        // A user unit of 1 is the default, so the key is left out; any other value is written with
        // six decimals.
        const std::string userUnit =
            units.userUnit == 1 ? std::string() : " /UserUnit " + num(units.userUnit, 6);
        objects_.set(pageObj, "<< /Type /Page /Parent " + ref(pages_) + userUnit + " /MediaBox [0 0 " +
                                  num(units.width, 4) + " " + num(units.height, 4) + "] /Resources " +
                                  resourceDictionary(painted) + " /Contents " + ref(contentObj) +
                                  " /StructParents " + std::to_string(structParents) + " >>");

        // Every MCID starts out owned by the Part (0 when there is none); writeElement overwrites
        // the entries of the sequences its elements hold. MCIDs index this vector, so they must
        // lie below painted.tagged.size().
        std::vector<int> parents(painted.tagged.size(), partObj);
        if (partObj != 0) {
            std::string kids;
            for (const StructNode& node : structure) {
                appendRef(kids, writeElement(node, partObj, pageObj, parents, 0));
                kids += ' ';
            }
            // The Part's /K lists the top-level elements, which were all written before body_ is
            // reused here.
            body_.assign("<< /Type /StructElem /S /Part /P ");
            appendRef(body_, documentElement_);
            body_ += " /Pg ";
            appendRef(body_, pageObj);
            body_ += " /K [";
            body_ += kids;
            body_ += "] >>";
            objects_.set(partObj, body_);
        }
        // The page's entry of the parent tree: the element of each marked-content
        // sequence, by MCID.
        body_.assign("[");
        for (int element : parents) {
            appendRef(body_, element);
            body_ += ' ';
        }
        // Drops the trailing space; a page with no tagged sequence gets "[]".
        if (body_.back() == ' ')
            body_.pop_back();
        body_ += ']';
        objects_.set(parentsObj, body_);
    }

    // Writes a structure element and its subtree; records the element that holds each
    // marked-content sequence for the page's parent tree entry.
    int writeElement(const StructNode& node, int parent, int pageObj, std::vector<int>& parents,
                     std::size_t depth)
    {
        // The element's number is taken before its children's, so a parent always has a lower
        // number than its kids.
        int element = objects_.allocate();
        for (int mcid : node.mcids)
            parents[mcid] = element;
        // A lone MCID with no child elements is written as a bare integer /K instead of a
        // one-entry array.
        const bool single = node.mcids.size() == 1 && node.kids.empty();
        if (!single) {
            // The kids' list outlives their writing; one buffer per depth, reused.
            if (kidLists_.size() <= depth)
                kidLists_.resize(depth + 1);
            // Children build their lists in the buffer for depth + 1, so this depth's list
            // survives the recursive calls below; body_ is shared by all elements and is filled
            // only after every kid has been written.
            kidLists_[depth].assign("[");
            for (int mcid : node.mcids) {
                appendInteger(kidLists_[depth], static_cast<std::uint64_t>(mcid));
                kidLists_[depth] += ' ';
            }
            for (const StructNode& kid : node.kids) {
                const int written = writeElement(kid, element, pageObj, parents, depth + 1);
                appendRef(kidLists_[depth], written);
                kidLists_[depth] += ' ';
            }
            if (kidLists_[depth].back() == ' ')
                kidLists_[depth].pop_back();
            kidLists_[depth] += ']';
        }
        body_.assign("<< /Type /StructElem /S /");
        body_ += node.role;
        body_ += " /P ";
        appendRef(body_, parent);
        body_ += " /Pg ";
        appendRef(body_, pageObj);
        body_ += " /K ";
        if (single)
            appendInteger(body_, static_cast<std::uint64_t>(node.mcids.front()));
        else
            body_ += kidLists_[depth];
        // Only Figure elements carry /Alt; the attributes are appended as the structure gave them.
        if (node.role == "Figure") {
            body_ += " /Alt ";
            body_ += textString(node.altText);
        }
        if (!node.attributes.empty()) {
            body_ += " /A ";
            body_ += node.attributes;
        }
        body_ += " >>";
        objects_.set(element, body_);
        return element;
    }

    ByteBlocks finish()
    {
        // Fonts are written first: every page has marked its glyphs by now, and subsetting depends
        // on that set.
        fonts_.writeAll(objects_);
        // The ID follows the content and the document information but not the date, so
        // two runs over the same data differ only in their dates.
        std::string idInput;
        // Each field ends with a NUL, so moving text between neighbouring fields changes the
        // input: title "ab" with author "" hashes differently from title "a" with author "b".
        for (const auto* field : {&settings_.title, &settings_.author, &settings_.subject, &settings_.creator,
                                  &settings_.keywords, &settings_.producer, &settings_.language})
            idInput += *field + '\0';
        std::string id = hexString(objects_.digest(idInput));

        DocumentInfo info{settings_.title,    settings_.author,   settings_.subject, settings_.creator,
                          settings_.keywords, settings_.producer, settings_.date};

        int metadata = objects_.allocate();
        objects_.setStream(metadata, "/Type /Metadata /Subtype /XML", xmpPacket(info));
        int icc = objects_.allocate();
        // /N 3 declares three colour components for the sRGB profile the output intent points to.
        objects_.setCompressedStream(icc, "/N 3", srgbIccProfile());
        int intent = objects_.allocate();
        objects_.set(intent,
                     "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1)"
                     " /Info (sRGB IEC61966-2.1) /DestOutputProfile " +
                         ref(icc) + " >>");
        int infoObj = objects_.allocate();
        objects_.set(infoObj, infoDictionary(info));

        std::string kids, parts, parentTree;
        for (int p : pageObjects_)
            kids += ref(p) + " ";
        for (int p : partElements_)
            parts += ref(p) + " ";
        // One /Nums pair per page: its StructParents key, then a reference to its array of
        // elements by MCID.
        for (std::size_t i = 0; i < parentArrays_.size(); ++i)
            parentTree += std::to_string(i) + " " + ref(parentArrays_[i]) + " ";
        objects_.set(pages_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                 std::to_string(pageObjects_.size()) + " >>");
        objects_.set(documentElement_,
                     "<< /Type /StructElem /S /Document /P " + ref(structRoot_) + " /K [" + parts + "] >>");
        objects_.set(structRoot_, "<< /Type /StructTreeRoot /K " + ref(documentElement_) +
                                      " /ParentTree << /Nums [" + parentTree + "] >> /ParentTreeNextKey " +
                                      std::to_string(pageObjects_.size()) + " >>");
        std::string catalog = "<< /Type /Catalog /Pages " + ref(pages_) + " /Metadata " + ref(metadata) +
                              " /OutputIntents [" + ref(intent) + "] /StructTreeRoot " + ref(structRoot_) +
                              " /MarkInfo << /Marked true >> /ViewerPreferences << /DisplayDocTitle true >>";
        if (!settings_.language.empty())
            catalog += " /Lang " + textString(settings_.language);
        if (!outline_.empty())
            catalog += " /Outlines " + ref(outline_.write(objects_)) + " /PageMode /UseOutlines";
        objects_.set(catalog_, catalog + " >>");

        // The same hex string serves as both halves of /ID.
        return objects_.finish("/Root " + ref(catalog_) + " /Info " + ref(infoObj) + " /ID [" + id + " " +
                               id + "]");
    }

    bool empty() const { return pageObjects_.empty(); }

private:
    const PdfSettings settings_;
    ObjectTable objects_;
    FontSet fonts_;
    ImageSet images_;
    int catalog_, pages_, structRoot_, documentElement_;
    // Per page: its object, its Part element and its array of the parent tree.
    std::vector<int> pageObjects_, partElements_, parentArrays_;
    OutlineWriter outline_;
    DocumentReading reading_;
    // Buffers of the structure elements' bodies, kept between pages.
    std::string body_;
    std::vector<std::string> kidLists_;
};

PdfWriter::PdfWriter(const PdfSettings& settings) : document_(std::make_unique<Document>(settings)) {}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const PreparedPage& page) { document_->addPage(page); }

ByteBlocks PdfWriter::finish()
{
    // This makes finish always produce at least one page, so the page tree is never empty.
    if (document_->empty())
        document_->addPage(PreparedPage{});  // A4 portrait
    return document_->finish();
}

std::string exportPdf(const PreparedReport& report, const PdfSettings& settings)
{
    PdfWriter writer(settings);
    for (const auto& page : report.pages)
        writer.addPage(page);
    return writer.finish().joined();
}

}  // namespace pt::engine
