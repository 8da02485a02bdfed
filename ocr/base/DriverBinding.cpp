// Binds the entries the stages call upwards (EngineDrivers): the text and
// character drivers, the figure and table text, the text-image conversions,
// the document release and the table calls. Bound when the library (or a
// program linking the engine's interface) starts.
#include "ocr/base/DriverBinding.h"

#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/CharRecognize.h"
#include "ocr/base/EngineDrivers.h"
#include "ocr/base/FigureExport.h"
#include "ocr/base/TableExport.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/kkcall/TableExtraction.h"

void bind_engine_drivers() {
    EngineDrivers& d = engine_drivers();
    d.text_driver = &ocr_text_recognize;
    d.text_request = &ocr_text_request;
    d.char_driver = &ocr_char_recognize;
    d.char_driver_keeping = &ocr_char_recognize_keeping;
    d.figure_text = &figure_text_recognize;
    d.table_text = &table_text_recognize;
    d.text_image_para = &yobl_ocr_ExtractTextPara;
    d.bitmap_to_text_image = &yobl_ocr_BitmapToTextImg;
    d.free_document = &free_document_structure;
    d.table_region = &kkcall_table_region;
    d.color_table_extract = &kkcall_color_table_extract;
    d.color_free_tables = &kkcall_color_free_tables;
    d.new_table_extract = &call_new_table_extract;
}

namespace {

const bool kDriversBound = (bind_engine_drivers(), true);

}  // namespace
