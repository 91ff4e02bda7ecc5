// The settlement statement printed on the form images (kessaninsatu): each side prints as two
// pages with the same values, page 1 on the copy to hand in ("A"), page 2 on the user's copy
// ("B"). Which value goes where comes from the form data text the settlement window builds from
// the layout file: one line per field ("name=layout[,D=data]"), then the amount lines
// ("n=name,amount"), the family employees ("A"–"C") or the rents ("A", "B").
#pragma once

#include "printing/form_layout.h"
#include "printing/printout.h"

#include <string>
#include <utility>
#include <vector>

namespace tobira {

class FormPrintout : public Printout {
public:
    // PrintError naming the field when a field's layout holds a malformed number.
    FormPrintout(std::string dataText, std::string fieldList, int side, RasterImage submission,
                 RasterImage usersCopy);

    PageOrientation orientation() const override { return PageOrientation::Landscape; }
    int pageCount() const override { return 2; }
    void drawPage(int page, PageCanvas& canvas, PageColours colours) const override;
    std::string caption(int page) const override;
    std::string documentName() const override { return side_ == 1 ? "決算_表" : "決算_裏"; }
    bool followsDisplayColours() const override { return false; }

private:
    void drawField(PageCanvas& canvas, const std::string& name, const FieldLayout& layout) const;
    std::string dataValue(std::string_view name) const;

    std::vector<LayoutLine> data_;
    std::vector<std::pair<std::string, FieldLayout>> fields_;
    int side_ = 1;
    RasterImage submission_;
    RasterImage usersCopy_;
};

// The form printout of a "決算" request: the layout file is checked and both images decoded
// before anything is drawn, so a fault shows before the preview opens.
std::unique_ptr<Printout> makeFormPrintout(const PrintRequest& request, const PrintContext& context);

} // namespace tobira
