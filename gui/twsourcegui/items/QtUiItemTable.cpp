// The fixed table of the detailed settings window's GUI items and the
// English source texts of their tool tips. The ids, kinds, values and
// capabilities are fixed: the window, the navigation and the handlers refer
// to items by these numbers. Kept as plain constant arrays in one unit.
#include "gui/twsourcegui/items/QtUiItemTable.h"

namespace {

// Distinct tool-tip texts; index 0 is the empty text of items without a
// tool tip. Items that share a text share one entry (one catalogue key).
const char* const kToolTipTexts[] = {
    "",
    "Select a Profile.",
    "Save the scan settings as a profile.",
    "Delete the selected profile.",
    "Options for scan setting",
    "Initialization of the scan settings",
    "Switch to Simple mode.",
    "Configuration",
    "Show the help for this driver.",
    "Start scanning by using current setting.",
    "Save the current scan settings.",
    "Reset the changed settings.",
    "Close window without saving the changes.",
    "Accept the current setting, start scan, and display the scanning image on Preview window.",
    "Configure basic items of the scan settings.",
    "Configure settings related to image quality.",
    "Configure settings related to the output image paging.",
    "Configure settings related to paper feeding when scanning with feeder.",
    "Configure the functions to categorize/organize the contents for scanning.",
    "Configure the functions to add text to the scanned documents or the output image.",
    "Display version information of this product.",
    "Specify the type of output image.",
    "Specify the scanning side(s).",
    "Use A3 carrier sheet to scan documents larger than A4/Letter size or documents that can be damaged quite easily.",
    "Specify the resolution of the output image.",
    "Specify the size of the scanned document.",
    "Specify the processing method for scanning in [Black & White].",
    "Adjust the tone quality of the output image.",
    "Make adjustments to the content of the image such as characters, lines and background.",
    "Specify whether to reduce vertical streaks that may appear when inside the scanner is dirty.",
    "You can select either green, red, blue (primary colors), or a color of your choice to remove the details of the selected color from a scanned image.",
    "Specify whether or not to reverse the colors in the image.",
    "Specify whether or not to use the color information of Windows' standard color profile.",
    "Specify how to crop the output image for the specified [Paper Size].",
    "Split the scanned image vertically, and output the upper and lower images separately.",
    "Rotate the scanned image.",
    "Fill the edges around the output image.",
    "Processe punched holes to be not noticeable.",
    "Detect and remove blank pages.",
    "Specify the conditions for multifeed detection.",
    "Specify whether to stop the scan when the scanner detects a document that is unusually warped during scanning by feeder.",
    "Specify whether to stop the scan when there are documents that were not fed into the feeder straight.",
    "[Pre-pick] refers to feeding the document to the starting position for scanning before the next scan. Enabling [Pre-Pick] shortens the interval between scanning each document.",
    "Specify whether to enable the Assisted Scan function.",
    "Specify whether to finish or continue scanning after all documents loaded in the feeder are scanned.",
    "The flow of scanning can be controlled by using patch code and barcode sheets.",
    "You can use patch code to divide the scan into multiple jobs and sort the data.",
    "Read the barcode on the document and report the result to the application.",
    "Use an imprinter and set the character string to be printed on the document.",
    "Embed separate character strings on the output image.",
    "Detect [Patch 1] patch code in the scanned document.",
    "Detect [Patch 2] patch code in the scanned document.",
    "Detect [Patch 3] patch code in the scanned document.",
    "Detect [Patch 4] patch code in the scanned document.",
    "Detect [Patch T] patch code in the scanned document.",
    "Detect [Patch 6] patch code in the scanned document.",
    "Detect [EAN 8] barcode in the scanned document.",
    "Detect [EAN 13] barcode in the scanned document.",
    "Detect [Code 3 of 9] barcode in the scanned document.",
    "Detect [Code 128] barcode in the scanned document.",
    "Detect [ITF] barcode in the scanned document.",
    "Detect [UPC-A] barcode in the scanned document.",
    "Detect [Codabar] barcode in the scanned document.",
    "Detect [PDF417] barcode in the scanned document.",
    "Detect [QR Code] barcode in the scanned document.",
    "Detect [Data Matrix] barcode in the scanned document.",
    "Output the scanned image in black & white.",
    "Output the scanned image in 256-level black and white.",
    "Output the scanned image in 24-bit color (16,777,216 colors).",
    "Determine whether the scanned image is [Color], [Grayscale] or [Black & White], and then output the image in the optimum image mode.",
    "Output up to three types of images (black & white/grayscale/color) from one scanned image.",
    "Determine whether the scanned document's length is shorter or longer than the reference length and then output the image in the specified image mode.",
    "Specify image mode of output image for the documents scanned with the feeder (front side).",
    "Specify image mode of output image for the documents scanned from the feeder (back side).",
    "Determine whether the scanned image is [Black & White], [Grayscale] or [Color], and then output the image in the optimum image mode.",
    "Determine whether the scanned image is [Grayscale] or [Color], and then output the image in the optimum image mode.",
    "Determine whether the scanned image is [Black & White] or [Color], and then output the image in the optimum image mode.",
    "Determine whether the scanned image is [Black & White] or [Grayscale], and then output the image in the optimum image mode.",
    "Adjust the sensitivity of color detection.",
    "Do not output the image for this stream.",
    "Specify image mode of the 1st output image.",
    "Specify image mode of the 2nd output image.",
    "Specify image mode of the 3rd output image.",
    "Specify image mode of the output image for the scanned document with shorter length than the reference length.",
    "Specify image mode of the output image for the scanned document with longer length than the reference length.",
    "Specify the paper length as a reference for detemining image mode of the output image.",
    "Specify the scaling unit of [Reference Length].",
    "Scan a document placed on the flatbed of the scanner.",
    "Scan front sides of the documents in the feeder.",
    "Scan front and back sides of the documents in the feeder.",
    "Scan back sides of the documents in the feeder.",
    "When you use a simplex scanner, this function automatically sorts the scanned pages in the correct order after scanning the front of the pages loaded in the feeder first, and then the back sides in succession.",
    "Scan only the front side of the documents when performing a scan with the feeder.",
    "Scan both sides of the documents when performing a scan with the feeder.",
    "Scan only the back side of the documents when performing a scan with the feeder.",
    "Scan with feeder when the documents are loaded on the feeder. Otherwise, scan with flatbed.",
    "Output the scanned image with 150 dpi resolution.",
    "Output the scanned image with 200 dpi resolution.",
    "Output the scanned image with 240 dpi resolution.",
    "Output the scanned image with 300 dpi resolution.",
    "Output the scanned image with 400 dpi resolution.",
    "Output the scanned image with 500 dpi resolution.",
    "Output the scanned image with 600 dpi resolution.",
    "Output the scanned image with 1200 dpi resolution.",
    "Specify the resolution of the output image manually.",
    "Scan the document with the size of A3 Portrait (297 x 420 mm).",
    "Scan the document with the size of A4 Portrait (210 x 297 mm).",
    "Scan the document with the size of A4 Landscape (297 x 210 mm).",
    "Scan the document with the size of A5 Portrait (148 x 210 mm).",
    "Scan the document with the size of A5 Landscape  (210 x 148 mm).",
    "Scan the document with the size of A6 Portrait (105 x 148 mm).",
    "Scan the document with the size of A6 Landscape (148 x 105 mm).",
    "Scan the document with the size of B4 Portrait (250 x 353 mm) in ISO standard.",
    "Scan the document with the size of B4 Landscape (353 x 250 mm) in ISO standard.",
    "Scan the document with the size of B4 Portrait (257 x 364 mm) in JIS standard.",
    "Scan the document with the size of B4 Landscape (364 x 257 mm) in JIS standard.",
    "Scan the document with the size of B5 Portrait (176 x 250 mm) in ISO standard.",
    "Scan the document with the size of B5 Landscape (250 x 176 mm) in ISO standard.",
    "Scan the document with the size of B5 Portrait (182 x 257 mm) in JIS standard.",
    "Scan the document with the size of B5 Landscape (257 x 182 mm) in JIS standard.",
    "Scan the document with the size of B6 Portrait (125 x 176 mm) in ISO standard.",
    "Scan the document with the size of B6 Landscape (176 x 125 mm) in ISO standard.",
    "Scan the document with the size of B6 Portrait (128 x 182 mm) in JIS standard.",
    "Scan the document with the size of B6 Landscape (182 x 128 mm) in JIS standard.",
    "Scan the document with the size of C4 Portrait (229 x 324 mm).",
    "Scan the document with the size of C4 Landscape (324 x 229 mm).",
    "Scan the document with the size of C5 Portrait (162 x 229 mm).",
    "Scan the document with the size of C5 Landscape (229 x 162 mm).",
    "Scan the document with the size of C6 Portrait (114 x 162 mm).",
    "Scan the document with the size of C6 Landscape (162 x 114 mm).",
    "Scan the document with the size of Letter Portrait (8.5 x 11 inch).",
    "Scan the document with the size of Letter Landscape (11 x 8.5 inch).",
    "Scan the document with the size of Legal Portrait (8.5 x 14 inch).",
    "Scan the document with the size of Legal Landscape (14 x 8.5 inch).",
    "Scan the document with the size of US Executive Portrait (7.25 x 10.5 inch).",
    "Scan the document with the size of US Executive Landscape (10.5 x 7.25 inch).",
    "Scan the document with the size of Double Letter Portrait (11 x 17 inch).",
    "Scan the document with the size of Business Card Portrait (55 x 91 mm).",
    "Scan the document with the size of Business Card Portrait (51 x 89 mm).",
    "Scan the document with the size of 8.5 x 17.0 inch (216 x 432 mm).",
    "Scan the document with the size of 8.5 x 34.0 inch (216 x 864 mm).",
    "Scan the document with the size of 8.5 x 106.3 inch (216 x 2700 mm).",
    "Scan the document with the size of 8.5 x 125.0 inch (216 x 3175 mm).",
    "Scan the document with the size of 8.5 x 160.0 inch (216 x 4064 mm).",
    "Scan the document with the size of 8.5 x 215.0 inch (216 x 5461 mm).",
    "Scan the document with the size of 8.5 x 220.0 inch (216 x 5588 mm).",
    "Scan the document with the size of 12.0 x 17.0 inch (305 x 432 mm).",
    "Scan the document with the size of 12.0 x 34.0 inch (305 x 864 mm).",
    "Scan the document with the size of 12.0 x 125.0 inch (305 x 3175 mm).",
    "Scan the document with the size of 11.7 x 17.0 inch (297 x 432 mm).",
    "Scan the document with the size of 11.7 x 34.0 inch (297 x 864 mm).",
    "Scan the document with the size of 8.6 x 14.2 inch (218 x 361 mm).",
    "Scan the document with the maximum size that the scanner is capable of returning.",
    "Specify the document size manually.",
    "Specify the scaling unit of [Width] and [Length].",
    "Specify the width of the document.",
    "Specify the length of the document.",
    "Scan both sides of the document with A3 carrier sheet, merge both sides and output a single image with the size of A3 (297 x 420 mm).",
    "Scan both sides of the document with A3 carrier sheet, merge both sides and output a single image with the size of B4 (257 x 364 mm).",
    "Scan both sides of the document with A3 carrier sheet, merge both sides and output a single image with the size of B4 (250 x 353 mm).",
    "Scan both sides of the document with A3 carrier sheet, merge both sides and output a single image with the size of Double Letter (11 x 17 inch).",
    "Determine the paper size automatically when scanning with A3 carrier sheet.",
    "Scan the document with the size of Postcard Portrait (100 x 148 mm).",
    "Scan the document with the size of Business Card Landscape (91 x 55mm).",
    "Scan the document with the size of Photo E Portrait (83 x 117 mm).",
    "Scan the document with the size of Photo E Landscape (117 x 83 mm).",
    "Scan the document with the size of Photo L Portrait (89 x 127 mm).",
    "Scan the document with the size of Photo L Landscape (127 x 89 mm).",
    "Scan the document with the size of Photo LL Portrait (127 x 178 mm).",
    "Scan the document with the size of Photo LL Landscape (178 x 127 mm).",
    "Scan the document with the size of A3 Carrier Sheet (216 x 297 mm).",
    "Do not use A3 carrier sheet to scan the documents.",
    "Scan the documents with A3 carrrier sheet and merge the front and back sides into a single image.",
    "Scan front sides of the documents with A3 carrrier sheet.",
    "Scan front and back sides of the documents with A3 carrrier sheet.",
    "Use Drevin IP's original binarization technology. You can obtain a clear image from a document with dark background.",
    "Perform simple binarization according to the value set in [Threshold].",
    "Perform simple binarization.",
    "Perform advanced binarization.",
    "Express the color density by combining black and white dot patterns.",
    "Emphasize line drawings by scanning lines and pictures in halftone.",
    "Adjust the sensitivity. Increasing sensitivity will generate a more detailed, finer image.",
    "Adjust the the threshold value of the background. Increase threshold to brighten the background and clear any background unevenness.",
    "Adjust the threshold value for Static Threshold.",
    "Adjust the threshold value for Advanced TVQ.",
    "Adjust the sensitivity for STVQ.",
    "This pattern is suitable for scanning photographs with dark colors.",
    "This pattern is suitable for scanning when dark characters and photographs are mixed in the image.",
    "This pattern is suitable for scanning photographs with light colors.",
    "This pattern is suitable for scanning when light characters and photographs are mixed in the image.",
    "Use the Download file.",
    "Use the error diffusion method. This method reduces the difference in pixel density between the original document and the output image, which gives a more natural feel to the output image.",
    "Use the error diffusion method for SEE. This method reduces the difference in pixel density between the original document and the output image, which gives a more natural feel to the output image.",
    "Output in the optimum image quality for the scanned image.",
    "Output in standard image quality.",
    "Output a softened image.",
    "Output a clear, sharpened image.",
    "Output a brighter image.",
    "Adjust the image quality according to the downloaded gamma pattern file.",
    "Adjust the image quality manually.",
    "Adjust the brightness of the output image.",
    "Adjust the contrast of the output image.",
    "Adjust the shadow of the output image.",
    "Adjust the highlight of the output image.",
    "Adjust the gamma of the output image.",
    "Adjust the thickness of characters/lines on the image.",
    "Correct characters/lines that appear faded on the image.",
    "Remove the image noise (unwanted dots in the background) caused by binarization processing.",
    "Output the image without removing the patterns in the background of the image.",
    "Remove printed text and patterns in the background of the image.",
    "Remove printed text and patterns in the background of the image with high accuracy.",
    "Output the image without edge processing and image enhancement.",
    "Emphasize the profiles of text and line drawings.",
    "Specify whether to extract the image contour. If this item is checked, for each closed area, the boundary of the black and white area is traced and the contour is extracted.",
    "Smoothen the curves in the image by eliminating jagged edges.",
    "Use high level to make the image clearer. Use low level to blur the image.",
    "Specify the level of smoothing.",
    "Output the image without processing [White Level Follower].",
    "Always adjust the threshold value so the background turns white.",
    "Adjust the threshold value so the background turns white when scanning documents such as newspapers which have colored background.",
    "Disable [Vertical Streaks Reduction].",
    "Enable [Vertical Streaks Reduction].",
    "Follow the settings of the scanner.",
    "Output the image with the details of green removed.",
    "Output the image with the details of red removed.",
    "Output the image with the details of blue removed.",
    "Do not remove any color.",
    "Output the image based on the brightness information. Colors such as yellow may be removed.",
    "Register color pattern of your choice, and make them available for dropout color.",
    "Output the image with the high intensity colors removed.",
    "Adjust the sensitivity for Dropout Color.",
    "Disable [Inverted Image].",
    "Enable [Inverted Image].",
    "If moire pattern appears on the image when scanning color/grayscale documents, you can reduce the moire by selecting [De-Screen].",
    "Specify the level of descreening. The larger the level, the smoother the whole image becomes.",
    "Output the image without smoothening the background of the image.",
    "Smoothen the background of the image, and suppresses uneven coloring and density.",
    "Replace the image background with white color. Use this function when you want to emphasize characters and lines in the image.",
    "Adjust the level of smoothness of the background.",
    "Disable [sRGB Output].",
    "Enable [sRGB Output].",
    "Detect the size of the scanned document and output the image in the same size.",
    "Scan and detect long pages up to scanner's maximum.",
    "Output the image in the paper size specified in [Paper Size].",
    "Detect documents that were not fed into the feeder straight, and correct the skewed images.",
    "Start the scan with the specified [Paper Size], and then stop the scan when the end of the page is detected.",
    "Output the image in a size larger than the specified [Paper Size].",
    "Start the scan with the specified [Paper Size], then stop the scan when the end of the page is detected, and output the image in a larger paper size.",
    "Specify no background color when scanning from feeder.",
    "Change the background to white to prevent bleeding through during scanning.",
    "Change the background to black to prevent bleeding through during scanning.",
    "Depending on the size of the document, crop the image from all sides based on the cropping margin specified.",
    "Specify the scanning area.",
    "Specify to prioritize cropping speed.",
    "Specify to prioritize cropping accuracy.",
    "Specify the scaling unit of [Top], [Left], [Width] and [Length] of scanning area.",
    "Specify the top edge of the scanning area.",
    "Specify the left edge of the scanning area.",
    "Specify the width of the scanning area.",
    "Specify the length of the scanning area.",
    "Disable [Split Image].",
    "Enable [Split Image].",
    "Output the scanned image without rotating.",
    "Rotate the scanned image 90 degrees clockwise.",
    "Rotates the scanned image 90 degrees counterclockwise.",
    "Rotates the scanned image 180 degrees.",
    "Determine and correct the page orientation.",
    "Specify when the document folds horizontally (e.g. books). Both sides of the scanned image are output as is.",
    "Specify when the document folds vertically.The front side remains as is, and only the back side is rotated 180 degrees.",
    "Disable [Edge Repair].",
    "Enable [Edge Repair].",
    "Disable [Edge Filler].",
    "Enable [Edge Filler].",
    "Fill the edge with white.",
    "Fille the egde with black.",
    "Specify the scaling unit of [Top], [Bottom], [Left] and [Right] of filled area.",
    "Specify the width of top margin to fill in.",
    "Specify the width of bottom margin to fill in.",
    "Specify the width of left margin to fill in.",
    "Specify the width of right margin to fill in.",
    "Disable [Hole Punch Removal].",
    "Enable [Hole Punch Removal].",
    "Fill the punched holes with the background color.",
    "Fill the punched holes in white.",
    "Disable [Blank Page Detection].",
    "Enable [Blank Page Detection].",
    "Do not output blank page.",
    "Output the blank page.",
    "Specify the sensitivity level for detecting blank pages. The higher the sensitivity is set, the more likely for the pages to be detected as blank.",
    "Do not detect multifeed.",
    "Detect multifeed. An error message appears and stops the scan.",
    "Use the ultrasonic sensors inside the feeder to monitor the documents during feeding, and detect multifeed according to the deviation of the reflected ultrasonic waves.",
    "Monitor the document length during feeding, and identifie multifeeds according to the deviation of detected lengths.",
    "Monitor both document overlapping and length to detect multifeeds.",
    "Stop the scan when a multifeed is detected.",
    "Stop the scan when a multifeed is detected and show the detected image. You can decide whether to output the detected image or skip and continue to scan the next page.",
    "Continue scanning even when a multifeed is detected.",
    "Specify the minimum paper length to detect multifeed. The document with shorter length than the minimum will not be detected. ",
    "Specify the minimum paper length to detect multifeed.",
    "Specify the scaling unit of [Paper Length].",
    "Disable [Over-skew Detection].",
    "Enable [Over-skew Detection].",
    "Disable [Pre-Pick].",
    "Enable [Pre-Pick].",
    "Disable [Paper Protection].",
    "Enable [Paper Protection].",
    "Disable [Job Control].",
    "Enable [Job Control].",
    "Job separation sheets are detected and scanned. Scanning continues.",
    "Job separation sheets are detected but not scanned. Scanning continues.",
    "Job separation sheets are detected and scanned. Scanning stops.",
    "Job separation sheets are detected but not scanned. Scanning stops.",
    "Specify [Job Separator] as the job separation sheet.",
    "Specify [Patch Code] as the job separation sheet.",
    "Disable [Patch Code Detection].",
    "Enable [Patch Code Detection].",
    "Detect patch code in horizontal direction.",
    "Detect patch code in vertical direction.",
    "Detect patch code in both horizontal and vertical direction.",
    "Disable [Barcode Detection].",
    "Enable [Barcode Detection].",
    "Detect barcode in horizontal direction.",
    "Detect barcode in vertical direction.",
    "Detect barcode in both horizontal and vertical direction.",
    "Specify the maximum number of barcodes to be detected for each page.",
    "Detect barcode in the whole page of scanned document.",
    "Specify detection area to detect barcode.",
    "Specify the scaling unit of [Top], [Left], [Width] and [Length] of detection area.",
    "Specify the left edge of the detection area.",
    "Specify the top edge of the detection area.",
    "Specify the width of the detection area.",
    "Specify the length of the detection area.",
    "Scan all pages continuously.",
    "Scan as you adjust the image quality page by page.",
    "Display the dialog box where you can select whether to perform a regular scan, or scan using the [Assisted Scan] function.",
    "Scanning stops when all documents loaded in the feeder are scanned.",
    "A confirmation message is displayed and the scanner enters standby when all documents loaded in the feeder are scanned.",
    "Do not print with the imprinter.",
    "Print on the document with the imprinter.",
    "Print with an imprinter installed before the scan head.",
    "Print with an imprinter installed after the scan head.",
    "Print on the document with the front side imprinter.",
    "Print on the document with the back side imprinter.",
    "Specify the scaling unit of the offset.",
    "Specify the offset position to start printing the character string in feed direction.",
    "Print from the beginning of the character string.",
    "Print in reverse order, from the end of the character string.",
    "Print the specified string in normal characters on the scanned document horizontally.",
    "Print the specified string in narrow characters on the scanned document horizontally.",
    "Print the specified string in bold characters on the scanned document horizontally.",
    "Print the specified string in normal characters on the scanned document vertically.",
    "Print the specified string in bold characters on the scanned document vertically.",
    "Specify the counter's initial value for adding numbers on character strings.",
    "Specify the amount of change per scan for adding numbers on character strings.",
    "Specify the character string to print.",
    "Do not sync the character string to be output from the digital endorser with this setting.",
    "Sync the character string to be output from the digital endorser with this setting.",
    "Disable [Digital Endorser].",
    "Enable [Digital Endorser].",
    "Specify the horizontal offset of the character string output position",
    "Specify the vertical offset of the character string output position.",
    "Specify the character string to output.",
    "Configure settings for the [Black & White] output image of the documents scanned by the feeder (front side).",
    "Configure settings for the [Grayscale] output image of the documents scanned by the feeder (front side).",
    "Configure settings for the [Color] output image of the documents scanned by the feeder (front side).",
    "Configure settings for the [1st] output image of the documents scanned by the feeder (front side).",
    "Configure settings for the [2nd] output image of the documents scanned by the feeder (front side).",
    "Configure settings for the [3rd] output image of the documents scanned by the feeder (front side).",
    "Configure settings for the output image from the [Short] documents scanned by the feeder (front side).",
    "Configure settings for the output image from the [Long] documents scanned by the feeder (front side).",
    "Configure settings for the [Black & White] output image of the documents scanned by the feeder (back side).",
    "Configure settings for the [Grayscale] output image of the documents scanned by the feeder (back side).",
    "Configure settings for the [Color] output image of the documents scanned by the feeder (back side).",
    "Configure settings for the [1st] output image of the documents scanned by the feeder (back side).",
    "Configure settings for the [2nd] output image of the documents scanned by the feeder (back side).",
    "Configure settings for the [3rd] output image of the documents scanned by the feeder (back side).",
    "Configure settings for the output image from the [Short] documents scanned by the feeder (back side).",
    "Configure settings for the output image from the [Long] documents scanned by the feeder (back side).",
    "Configure settings for the [Black & White] output image of the documents scanned with carrier sheet.",
    "Configure settings for the [Grayscale] output image of the documents scanned with carrier sheet.",
    "Configure settings for the [Color] output image of the documents scanned with carrier sheet.",
    "Configure settings for the [1st] output image of the documents scanned with carrier sheet.",
    "Configure settings for the [2nd] output image of the documents scanned with carrier sheet.",
    "Configure settings for the [3rd] output image of the documents scanned with carrier sheet.",
    "Configure settings for the output image from the [Short] documents scanned with carrier sheet.",
    "Configure settings for the output image from the [Long] documents scanned with carrier sheet.",
};

// The tool-tip text of each id, as an index into kToolTipTexts.
const uint16_t kToolTipOf[kQtUiItemCount] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    27, 28, 29, 30, 31, 27, 28, 29, 32, 31, 33, 34, 35, 36, 37, 38,
    39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70,
    71, 72, 73, 74, 75, 76, 77, 78, 66, 67, 68, 79, 80, 81, 82, 66,
    67, 68, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96,
    97, 98, 99, 100, 101, 102, 103, 104, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,
    160, 161, 130, 106, 108, 109, 110, 111, 118, 116, 122, 123, 120, 121, 162, 137,
    163, 138, 164, 165, 166, 167, 168, 169, 170, 161, 153, 154, 155, 156, 171, 172,
    173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
    189, 190, 191, 186, 187, 188, 189, 190, 192, 193, 194, 195, 196, 197, 198, 199,
    200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215,
    216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 228, 228, 228,
    229, 230, 231, 232, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204,
    211, 212, 213, 233, 215, 234, 235, 236, 237, 238, 238, 217, 218, 219, 220, 221,
    222, 223, 224, 225, 226, 227, 228, 228, 228, 228, 229, 230, 231, 232, 193, 194,
    195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 211, 212, 213, 233, 215, 234,
    235, 236, 237, 238, 238, 217, 218, 219, 220, 221, 239, 240, 231, 232, 241, 242,
    243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258,
    259, 0, 251, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272,
    273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288,
    289, 290, 290, 222, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302,
    303, 304, 305, 222, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 0, 316,
    317, 318, 319, 320, 0, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331,
    332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346, 347,
    348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 343, 359, 360, 352, 353,
    361, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 362, 363, 364, 362, 363,
    364, 365, 366, 367, 368, 369, 370, 371, 372, 370, 371, 372, 373, 374, 375, 376,
    377, 378, 379, 380, 378, 379, 380, 381, 382, 383, 384, 385,
};

// Expands to one braced initialiser whose fields fill QtUiItemRow strictly by position, so the
// argument order must follow the member order of that struct. Rows must also stay in ascending id
// order without gaps, because the lookup below indexes by position and never compares the id
// column. The value column is independent of the order: id 104 carries value 3 and id 105 carries
// value 2, both in slot 9. Values can be negative (id 395 has -2), and capabilities go above
// 0x7FFF, so the member types must hold both. A missing row at the end would be zero-filled
// silently, while an extra one fails to compile.
#define R(id, kind, slot, preview, component, cap, cap2, value, name, setting, caption) \
    {id, kind, slot, preview, component, cap, cap2, value, name, setting, caption}
// id, kind, handler slot, preview class, component, capability, second
// capability, value, object name, setting button, tab caption
const QtUiItemRow kItems[kQtUiItemCount] = {
    R(0, 22, 0, 2, 0, 0, 0, 0, "", "", ""),
    R(1, 1, 0, 2, 0, 0, 0, 0, "ProfileCombo", "", ""),
    R(2, 1, 0, 2, 0, 0, 0, 0, "SaveButton", "", ""),
    R(3, 1, 0, 2, 0, 0, 0, 0, "DeleteButton", "", ""),
    R(4, 1, 0, 2, 0, 0, 0, 0, "OptionToolButton", "", ""),
    R(5, 1, 0, 2, 0, 0, 0, 0, "InitialButton", "", ""),
    R(6, 1, 0, 2, 0, 0, 0, 0, "EasyModeButton", "", ""),
    R(7, 1, 0, 2, 0, 0, 0, 0, "ConfigButton", "", ""),
    R(8, 1, 0, 2, 0, 0, 0, 0, "HelpButton", "", ""),
    R(9, 2, 0, 2, 0, 0, 0, 0, "ScanButton", "", ""),
    R(10, 2, 0, 2, 0, 0, 0, 0, "CloseButton", "", ""),
    R(11, 2, 0, 2, 0, 0, 0, 0, "ResetButton", "", ""),
    R(12, 2, 0, 2, 0, 0, 0, 0, "CancelButton", "", ""),
    R(13, 2, 0, 2, 0, 0, 0, 0, "PreviewButton", "", ""),
    R(14, 3, 0, 2, 0, 0, 0, 0, "BasicButton", "", ""),
    R(15, 3, 0, 2, 0, 0, 0, 0, "ImageProcessingButton", "", ""),
    R(16, 3, 0, 2, 0, 0, 0, 0, "PageProcessingButton", "", ""),
    R(17, 3, 0, 2, 0, 0, 0, 0, "RecoveryButton", "", ""),
    R(18, 3, 0, 2, 0, 0, 0, 0, "BatchProcessingButton", "", ""),
    R(19, 3, 0, 2, 0, 0, 0, 0, "Lv1EndorserButton", "", ""),
    R(20, 3, 0, 2, 0, 0, 0, 0, "AboutButton", "", ""),
    R(21, 4, 0, 2, 0, 0, 0, 0, "ImageModeButton", "ImageModeButton", ""),
    R(22, 4, 0, 2, 0, 0, 0, 0, "ScanTypeButton", "ScanTypeButton", ""),
    R(23, 4, 0, 2, 0, 0, 0, 0, "CarrierSheetButton", "CarrierSheetButton", ""),
    R(24, 4, 0, 2, 0, 0, 0, 0, "ResolutionButton", "ResolutionButton", ""),
    R(25, 4, 0, 2, 0, 0, 0, 0, "PaperSizeButton", "PaperSizeButton", ""),
    R(26, 4, 0, 2, 0, 0, 0, 0, "BinarizationButton", "BinarizationButton", ""),
    R(27, 4, 0, 2, 0, 0, 0, 0, "BToneAdjustmentButton", "BToneAdjustmentButton", ""),
    R(28, 4, 0, 2, 0, 0, 0, 0, "BContentAdjustmentButton", "BContentAdjustmentButton", ""),
    R(29, 4, 0, 2, 0, 0, 0, 0, "BVerticalLineReductionButton", "BVerticalLineReductionButton", ""),
    R(30, 4, 0, 2, 0, 0, 0, 0, "BDropoutButton", "BDropoutButton", ""),
    R(31, 4, 0, 2, 0, 0, 0, 0, "BReverseButton", "BReverseButton", ""),
    R(32, 4, 0, 2, 0, 0, 0, 0, "GToneAdjustmentButton", "GToneAdjustmentButton", ""),
    R(33, 4, 0, 2, 0, 0, 0, 0, "GContentAdjustmentButton", "GContentAdjustmentButton", ""),
    R(34, 4, 0, 2, 0, 0, 0, 0, "GVerticalLineReductionButton", "GVerticalLineReductionButton", ""),
    R(35, 4, 0, 2, 0, 0, 0, 0, "GDropoutButton", "GDropoutButton", ""),
    R(36, 4, 0, 2, 0, 0, 0, 0, "GReverseButton", "GReverseButton", ""),
    R(37, 4, 0, 2, 0, 0, 0, 0, "CToneAdjustmentButton", "CToneAdjustmentButton", ""),
    R(38, 4, 0, 2, 0, 0, 0, 0, "CContentAdjustmentButton", "CContentAdjustmentButton", ""),
    R(39, 4, 0, 2, 0, 0, 0, 0, "CVerticalLineReductionButton", "CVerticalLineReductionButton", ""),
    R(40, 4, 0, 2, 0, 0, 0, 0, "CsRGBButton", "CsRGBButton", ""),
    R(41, 4, 0, 2, 0, 0, 0, 0, "CReverseButton", "CReverseButton", ""),
    R(42, 4, 0, 2, 0, 0, 0, 0, "OutputSizeButton", "OutputSizeButton", ""),
    R(43, 4, 0, 2, 0, 0, 0, 0, "SplitImageButton", "SplitImageButton", ""),
    R(44, 4, 0, 2, 0, 0, 0, 0, "RotateButton", "RotateButton", ""),
    R(45, 4, 0, 2, 0, 0, 0, 0, "EdgeCorrectionButton", "EdgeCorrectionButton", ""),
    R(46, 4, 0, 2, 0, 0, 0, 0, "PunchHoleButton", "PunchHoleButton", ""),
    R(47, 4, 0, 2, 0, 0, 0, 0, "BlankPageButton", "BlankPageButton", ""),
    R(48, 4, 0, 2, 0, 0, 0, 0, "MultifeedButton", "MultifeedButton", ""),
    R(49, 4, 0, 2, 0, 0, 0, 0, "PaperProtectionButton", "PaperProtectionButton", ""),
    R(50, 4, 0, 2, 0, 0, 0, 0, "OverSkewDetectionButton", "OverSkewDetectionButton", ""),
    R(51, 4, 0, 2, 0, 0, 0, 0, "PrePickButton", "PrePickButton", ""),
    R(52, 4, 0, 2, 0, 0, 0, 0, "ScanModeButton", "ScanModeButton", ""),
    R(53, 4, 0, 2, 0, 0, 0, 0, "ContinueScanningButton", "ContinueScanningButton", ""),
    R(54, 4, 0, 2, 0, 0, 0, 0, "BatchDetectionButton", "BatchDetectionButton", ""),
    R(55, 4, 0, 2, 0, 0, 0, 0, "PatchCodeButton", "PatchCodeButton", ""),
    R(56, 4, 0, 2, 0, 0, 0, 0, "BarcodeButton", "BarcodeButton", ""),
    R(57, 4, 0, 2, 0, 0, 0, 0, "ImprinterButton", "ImprinterButton", ""),
    R(58, 4, 0, 2, 0, 0, 0, 0, "EndorserButton", "EndorserButton", ""),
    R(59, 16, 0, 2, 0, 0, 0, 0, "PatchType1CheckBox", "", ""),
    R(60, 16, 0, 2, 0, 0, 0, 0, "PatchType2CheckBox", "", ""),
    R(61, 16, 0, 2, 0, 0, 0, 0, "PatchType3CheckBox", "", ""),
    R(62, 16, 0, 2, 0, 0, 0, 0, "PatchType4CheckBox", "", ""),
    R(63, 16, 0, 2, 0, 0, 0, 0, "PatchTypeTCheckBox", "", ""),
    R(64, 16, 0, 2, 0, 0, 0, 0, "PatchType6CheckBox", "", ""),
    R(65, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeEAN8CheckBox", "", ""),
    R(66, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeEAN13CheckBox", "", ""),
    R(67, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeCode39CheckBox", "", ""),
    R(68, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeCode128CheckBox", "", ""),
    R(69, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeITFCheckBox", "", ""),
    R(70, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeUPCACheckBox", "", ""),
    R(71, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeNW7CheckBox", "", ""),
    R(72, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypePDF417CheckBox", "", ""),
    R(73, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeQRCodeCheckBox", "", ""),
    R(74, 16, 0, 2, 0, 0, 0, 0, "BarcodeTypeDataMatrixCheckBox", "", ""),
    R(75, 5, 1, 5, 0, 0, 0, 0, "BlackandWhiteButton", "ImageModeButton", ""),
    R(76, 5, 1, 5, 0, 0, 0, 1, "GrayScaleButton", "ImageModeButton", ""),
    R(77, 5, 1, 5, 0, 0, 0, 2, "ColorButton", "ImageModeButton", ""),
    R(78, 5, 1, 5, 0, 0, 0, 3, "AutoColorDetectionButton", "ImageModeButton", ""),
    R(79, 5, 1, 5, 0, 0, 0, 4, "MultiImageButton", "ImageModeButton", ""),
    R(80, 5, 1, 5, 0, 0, 0, 5, "AutoLengthDetectionButton", "ImageModeButton", ""),
    R(81, 19, 8, 1, 0, 0, 0, 1, "IndividualTabBar", "", "Front"),
    R(82, 19, 8, 1, 0, 0, 0, 2, "IndividualTabBar", "", "Back"),
    R(83, 5, 2, 0, 0, 0, 0, 1, "BnWGrayColorButton", "", ""),
    R(84, 5, 2, 0, 0, 0, 0, 2, "ColorGrayButton", "", ""),
    R(85, 5, 2, 0, 0, 0, 0, 3, "BnWColorButton", "", ""),
    R(86, 5, 2, 0, 0, 0, 0, 4, "BnWGrayButton", "", ""),
    R(87, 6, 16, 1, 0, 0xA050, 0, 0, "AutomaticColorSensitivitySlider", "", ""), // ICAP_EXT_AUTOMATICCOLORSENSITIVITY
    R(88, 5, 3, 0, 0, 0, 0, 1, "MultiBnWButton", "", ""),
    R(89, 5, 3, 0, 0, 0, 0, 2, "MultiGrayButton", "", ""),
    R(90, 5, 3, 0, 0, 0, 0, 3, "MultiColorButton", "", ""),
    R(91, 5, 3, 0, 0, 0, 0, 4, "MultiDontOutputButton", "", ""),
    R(92, 19, 6, 1, 0, 0, 0, 1, "MultiStreamTabBar", "", "1st"),
    R(93, 19, 6, 1, 0, 0, 0, 2, "MultiStreamTabBar", "", "2nd"),
    R(94, 19, 6, 1, 0, 0, 0, 3, "MultiStreamTabBar", "", "3rd"),
    R(95, 5, 4, 0, 0, 0, 0, 1, "LengthBnWButton", "", ""),
    R(96, 5, 4, 0, 0, 0, 0, 2, "LengthGrayButton", "", ""),
    R(97, 5, 4, 0, 0, 0, 0, 3, "LengthColorButton", "", ""),
    R(98, 19, 5, 1, 0, 0, 0, 1, "PaperLengthDetectionTabBar", "", "Short"),
    R(99, 19, 5, 1, 0, 0, 0, 2, "PaperLengthDetectionTabBar", "", "Long"),
    R(100, 8, 94, 0, 0, 0xA061, 0xA062, 0, "AutoLengthDetectionSize", "", ""),
    R(101, 9, 94, 0, 0, 0xA061, 0xA062, 0, "AutoLengthDetectionSize", "", ""),
    R(102, 5, 9, 0, 0, 0, 0, 0, "FlatbedButton", "ScanTypeButton", ""),
    R(103, 5, 9, 0, 0, 0, 0, 1, "ADFFrontButton", "ScanTypeButton", ""),
    R(104, 5, 9, 0, 0, 0, 0, 3, "DuplexButton", "ScanTypeButton", ""),
    R(105, 5, 9, 0, 0, 0, 0, 2, "ADFBackButton", "ScanTypeButton", ""),
    R(106, 5, 9, 0, 0, 0, 0, 4, "VirtualDuplexButton", "ScanTypeButton", ""),
    R(107, 5, 10, 0, 0, 0, 0, 0, "ScanTypeAutomaticFront", "ScanTypeButton", ""),
    R(108, 5, 10, 0, 0, 0, 0, 2, "ScanTypeAutomaticDuplex", "ScanTypeButton", ""),
    R(109, 5, 10, 0, 0, 0, 0, 1, "ScanTypeAutomaticBack", "ScanTypeButton", ""),
    R(110, 5, 9, 0, 0, 0, 0, 5, "ScanTypeAutomaticButton", "ScanTypeButton", ""),
    R(111, 5, 11, 0, 0, 0, 0, 0, "dpi150Button", "ResolutionButton", ""),
    R(112, 5, 11, 0, 0, 0, 0, 1, "dpi200Button", "ResolutionButton", ""),
    R(113, 5, 11, 0, 0, 0, 0, 2, "dpi240Button", "ResolutionButton", ""),
    R(114, 5, 11, 0, 0, 0, 0, 3, "dpi300Button", "ResolutionButton", ""),
    R(115, 5, 11, 0, 0, 0, 0, 4, "dpi400Button", "ResolutionButton", ""),
    R(116, 5, 11, 0, 0, 0, 0, 5, "dpi500Button", "ResolutionButton", ""),
    R(117, 5, 11, 0, 0, 0, 0, 6, "dpi600Button", "ResolutionButton", ""),
    R(118, 5, 11, 0, 0, 0, 0, 7, "dpi1200Button", "ResolutionButton", ""),
    R(119, 5, 11, 0, 0, 0, 0, 8, "CustomResolutionButton", "ResolutionButton", ""),
    R(120, 14, 94, 0, 0, 0xC400, 0, 0, "CustomResolutionSpinBox", "", ""), // INTERNAL_ICAP_CUSTOMRESOLUTION
    R(121, 5, 12, 0, 0, 0, 0, 7, "A3Button", "PaperSizeButton", ""),
    R(122, 5, 12, 0, 0, 0, 0, 8, "A4Button", "PaperSizeButton", ""),
    R(123, 5, 12, 0, 0, 0, 0, 9, "A4LButton", "PaperSizeButton", ""),
    R(124, 5, 12, 0, 0, 0, 0, 10, "A5Button", "PaperSizeButton", ""),
    R(125, 5, 12, 0, 0, 0, 0, 11, "A5LButton", "PaperSizeButton", ""),
    R(126, 5, 12, 0, 0, 0, 0, 12, "A6Button", "PaperSizeButton", ""),
    R(127, 5, 12, 0, 0, 0, 0, 13, "A6LButton", "PaperSizeButton", ""),
    R(128, 5, 12, 0, 0, 0, 0, 14, "B4ISOButton", "PaperSizeButton", ""),
    R(129, 5, 12, 0, 0, 0, 0, 15, "B4LISOButton", "PaperSizeButton", ""),
    R(130, 5, 12, 0, 0, 0, 0, 16, "B4Button", "PaperSizeButton", ""),
    R(131, 5, 12, 0, 0, 0, 0, 17, "B4LButton", "PaperSizeButton", ""),
    R(132, 5, 12, 0, 0, 0, 0, 18, "B5ISOButton", "PaperSizeButton", ""),
    R(133, 5, 12, 0, 0, 0, 0, 19, "B5LISOButton", "PaperSizeButton", ""),
    R(134, 5, 12, 0, 0, 0, 0, 20, "B5Button", "PaperSizeButton", ""),
    R(135, 5, 12, 0, 0, 0, 0, 21, "B5LButton", "PaperSizeButton", ""),
    R(136, 5, 12, 0, 0, 0, 0, 22, "B6ISOButton", "PaperSizeButton", ""),
    R(137, 5, 12, 0, 0, 0, 0, 23, "B6LISOButton", "PaperSizeButton", ""),
    R(138, 5, 12, 0, 0, 0, 0, 24, "B6Button", "PaperSizeButton", ""),
    R(139, 5, 12, 0, 0, 0, 0, 25, "B6LButton", "PaperSizeButton", ""),
    R(140, 5, 12, 0, 0, 0, 0, 26, "C4Button", "PaperSizeButton", ""),
    R(141, 5, 12, 0, 0, 0, 0, 27, "C4LButton", "PaperSizeButton", ""),
    R(142, 5, 12, 0, 0, 0, 0, 28, "C5Button", "PaperSizeButton", ""),
    R(143, 5, 12, 0, 0, 0, 0, 29, "C5LButton", "PaperSizeButton", ""),
    R(144, 5, 12, 0, 0, 0, 0, 30, "C6Button", "PaperSizeButton", ""),
    R(145, 5, 12, 0, 0, 0, 0, 31, "C6LButton", "PaperSizeButton", ""),
    R(146, 5, 12, 0, 0, 0, 0, 0, "LetterButton", "PaperSizeButton", ""),
    R(147, 5, 12, 0, 0, 0, 0, 1, "LetterLButton", "PaperSizeButton", ""),
    R(148, 5, 12, 0, 0, 0, 0, 3, "LegalButton", "PaperSizeButton", ""),
    R(149, 5, 12, 0, 0, 0, 0, 4, "LegalLButton", "PaperSizeButton", ""),
    R(150, 5, 12, 0, 0, 0, 0, 5, "ExecutiveButton", "PaperSizeButton", ""),
    R(151, 5, 12, 0, 0, 0, 0, 6, "ExecutiveLButton", "PaperSizeButton", ""),
    R(152, 5, 12, 0, 0, 0, 0, 2, "DoubleLetterButton", "PaperSizeButton", ""),
    R(153, 5, 12, 0, 0, 0, 0, 32, "BusinessCardButton", "PaperSizeButton", ""),
    R(154, 5, 12, 0, 0, 0, 0, 33, "BusinessCardISISButton", "PaperSizeButton", ""),
    R(155, 5, 12, 0, 0, 0, 0, 34, "UI_A4_MAXSIZE1", "PaperSizeButton", ""),
    R(156, 5, 12, 0, 0, 0, 0, 35, "UI_A4_MAXSIZE2", "PaperSizeButton", ""),
    R(157, 5, 12, 0, 0, 0, 0, 36, "UI_A4_MAXSIZE5", "PaperSizeButton", ""),
    R(158, 5, 12, 0, 0, 0, 0, 37, "UI_A4_MAXSIZE3", "PaperSizeButton", ""),
    R(159, 5, 12, 0, 0, 0, 0, 38, "UI_A4_MAXSIZE6", "PaperSizeButton", ""),
    R(160, 5, 12, 0, 0, 0, 0, 39, "UI_A4_MAXSIZE7", "PaperSizeButton", ""),
    R(161, 5, 12, 0, 0, 0, 0, 40, "UI_A4_MAXSIZE4", "PaperSizeButton", ""),
    R(162, 5, 12, 0, 0, 0, 0, 41, "UI_A3_MAXSIZE1", "PaperSizeButton", ""),
    R(163, 5, 12, 0, 0, 0, 0, 42, "UI_A3_MAXSIZE2", "PaperSizeButton", ""),
    R(164, 5, 12, 0, 0, 0, 0, 43, "UI_A3_MAXSIZE3", "PaperSizeButton", ""),
    R(165, 5, 12, 0, 0, 0, 0, 44, "UI_WMAXSIZE1", "PaperSizeButton", ""),
    R(166, 5, 12, 0, 0, 0, 0, 45, "UI_WMAXSIZE2", "PaperSizeButton", ""),
    R(167, 5, 12, 0, 0, 0, 0, 46, "UI_A4_MAXSIZEP", "PaperSizeButton", ""),
    R(168, 5, 12, 0, 0, 0, 0, 47, "ScannerMaximumButton", "PaperSizeButton", ""),
    R(169, 5, 12, 0, 0, 0, 0, 48, "CustomButton", "PaperSizeButton", ""),
    R(170, 9, 94, 1, 0, 0xA017, 0xA008, 0, "PaperSizeCustomWidthWidget", "", ""), // ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT
    R(171, 8, 94, 0, 0, 0xA017, 0xA008, 0, "PaperSizeCustomWidthWidget", "", ""), // ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT
    R(172, 10, 94, 0, 0, 0xA018, 0xA008, 0, "PaperSizeCustomHeightWidget", "", ""), // ICAP_EXT_PAPERLENGTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT
    R(173, 5, 13, 0, 0, 0xA047, 0, 1, "CS_SpreadA3Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETSPREADLIST
    R(174, 5, 13, 0, 0, 0xA047, 0, 3, "CS_SpreadB4Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETSPREADLIST
    R(175, 5, 13, 0, 0, 0xA047, 0, 16, "CS_SpreadB4ISOButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETSPREADLIST
    R(176, 5, 13, 0, 0, 0xA047, 0, 2, "CS_SpreadDoubleLetterButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETSPREADLIST
    R(177, 5, 13, 0, 0, 0xA047, 0, 255, "CS_SpreadAutomaticButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETSPREADLIST
    R(178, 5, 14, 0, 0, 0xA048, 0, 0x1008, "CS_LetterButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(179, 5, 14, 0, 0, 0xA048, 0, 0x1002, "CS_A4Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(180, 5, 14, 0, 0, 0xA048, 0, 0x1003, "CS_A5Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(181, 5, 14, 0, 0, 0xA048, 0, 0x2001, "CS_A5LButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(182, 5, 14, 0, 0, 0xA048, 0, 0x1004, "CS_A6Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(183, 5, 14, 0, 0, 0xA048, 0, 0x2002, "CS_A6LButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(184, 5, 14, 0, 0, 0xA048, 0, 0x1006, "CS_B5Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(185, 5, 14, 0, 0, 0xA048, 0, 0x2003, "CS_B5ISOButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(186, 5, 14, 0, 0, 0xA048, 0, 0x1007, "CS_B6Button", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(187, 5, 14, 0, 0, 0xA048, 0, 0x2004, "CS_B6LButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(188, 5, 14, 0, 0, 0xA048, 0, 0x2005, "CS_B6ISOButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(189, 5, 14, 0, 0, 0xA048, 0, 0x2006, "CS_B6LISOButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(190, 5, 14, 0, 0, 0xA048, 0, 0x1005, "CS_PostCardButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(191, 5, 14, 0, 0, 0xA048, 0, 0x1009, "CS_BusinessCardButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(192, 5, 14, 0, 0, 0xA048, 0, 0x100A, "CS_BusinessCardLButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(193, 5, 14, 0, 0, 0xA048, 0, 0x2007, "CS_BusinessCardIsisButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(194, 5, 14, 0, 0, 0xA048, 0, 0x1010, "CS_PhotoEpButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(195, 5, 14, 0, 0, 0xA048, 0, 0x1011, "CS_PhotoElButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(196, 5, 14, 0, 0, 0xA048, 0, 0x1012, "CS_PhotoLpButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(197, 5, 14, 0, 0, 0xA048, 0, 0x1013, "CS_PhotoLlButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(198, 5, 14, 0, 0, 0xA048, 0, 0x1014, "CS_PhotoLLpButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(199, 5, 14, 0, 0, 0xA048, 0, 0x1015, "CS_PhotoLLlButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(200, 5, 14, 0, 0, 0xA048, 0, 0x1001, "CS_CarrierSheetSizeButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(201, 5, 14, 0, 0, 0xA048, 0, 0x10FF, "CS_AutomaticButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(202, 5, 14, 0, 0, 0xA048, 0, 0x1100, "CS_CustomButton", "PaperSizeButton", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLIST
    R(203, 9, 94, 0, 0, 0xA04C, 0xA04B, 0, "CS_PaperSizeCustomWidthWidget", "", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH, ICAP_EXT_CARRIERSHEETCLIPPINGUNIT
    R(204, 8, 94, 0, 0, 0xA04C, 0xA04B, 0, "CS_PaperSizeCustomWidthWidget", "", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH, ICAP_EXT_CARRIERSHEETCLIPPINGUNIT
    R(205, 10, 94, 0, 0, 0xA04D, 0xA04B, 0, "CS_PaperSizeCustomHeightWidget", "", ""), // ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH, ICAP_EXT_CARRIERSHEETCLIPPINGUNIT
    R(206, 5, 15, 0, 0, 0, 0, 0, "CarrierSheetOff", "CarrierSheetButton", ""),
    R(207, 5, 15, 0, 0, 0, 0, 1, "CarrierSheetDoublePageSpread", "CarrierSheetButton", ""),
    R(208, 5, 15, 0, 0, 0, 0, 2, "CarrierSheetClippingFront", "CarrierSheetButton", ""),
    R(209, 5, 15, 0, 0, 0, 0, 3, "CarrierSheetClippingDuplex", "CarrierSheetButton", ""),
    R(210, 5, 23, 1, 0, 0, 0, 0, "TVQButton", "BinarizationButton", ""),
    R(211, 5, 23, 1, 0, 0, 0, 1, "StaticThresholdButton", "BinarizationButton", ""),
    R(212, 5, 23, 1, 0, 0, 0, 3, "STVQButton", "BinarizationButton", ""),
    R(213, 5, 23, 1, 0, 0, 0, 2, "ATVQButton", "BinarizationButton", ""),
    R(214, 5, 23, 1, 0, 0, 0, 4, "HalftoneButton", "BinarizationButton", ""),
    R(215, 5, 23, 1, 0, 0, 0, 5, "SEE_Button", "BinarizationButton", ""),
    R(216, 6, 16, 1, 0, 0xA001, 0, 0, "DSensitivitySlider", "BinarizationButton", ""), // ICAP_EXT_TVQSENSITIVITY
    R(217, 6, 16, 1, 0, 0xA04E, 0, 0, "DBackgroundThresholdSlider", "BinarizationButton", ""), // ICAP_EXT_BACKGROUNDTHRESHOLD
    R(218, 6, 21, 1, 0, 0x1123, 0, 0, "SThresholdSlider", "BinarizationButton", ""), // ICAP_THRESHOLD
    R(219, 6, 21, 1, 0, 0x8105, 0, 0, "ATVQSlider", "BinarizationButton", ""), // ICAP_EXT_ATVQTHRESHOLD
    R(220, 6, 17, 1, 0, 0x8104, 0, 0, "STVQSlider", "BinarizationButton", ""), // ICAP_EXT_STVQVARIANCE
    R(221, 5, 24, 1, 0, 0, 0, 0, "HalftoneDitherPattern0", "BinarizationButton", ""),
    R(222, 5, 24, 1, 0, 0, 0, 1, "HalftoneDitherPattern1", "BinarizationButton", ""),
    R(223, 5, 24, 1, 0, 0, 0, 2, "HalftoneDitherPattern2", "BinarizationButton", ""),
    R(224, 5, 24, 1, 0, 0, 0, 3, "HalftoneDitherPattern3", "BinarizationButton", ""),
    R(225, 5, 24, 1, 0, 0, 0, 4, "CustomHalftone", "BinarizationButton", ""),
    R(226, 5, 24, 1, 0, 0, 0, 5, "ErrorDiffusion", "BinarizationButton", ""),
    R(227, 5, 25, 1, 0, 0, 0, 0, "SEE_HalftoneDitherPattern0", "BinarizationButton", ""),
    R(228, 5, 25, 1, 0, 0, 0, 1, "SEE_HalftoneDitherPattern1", "BinarizationButton", ""),
    R(229, 5, 25, 1, 0, 0, 0, 2, "SEE_HalftoneDitherPattern2", "BinarizationButton", ""),
    R(230, 5, 25, 1, 0, 0, 0, 3, "SEE_HalftoneDitherPattern3", "BinarizationButton", ""),
    R(231, 5, 25, 1, 0, 0, 0, 4, "SEE_CustomHalftone", "BinarizationButton", ""),
    R(232, 5, 25, 1, 0, 0, 0, 5, "SEE_ErrorDiffusion", "BinarizationButton", ""),
    R(233, 5, 26, 1, 0, 0x1100, 0, 1, "BAutomaticButton", "BToneAdjustmentButton", ""), // ICAP_AUTOBRIGHT
    R(234, 5, 26, 1, 0, 0xA03D, 0, 0, "BPresetNormalButton", "BToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(235, 5, 26, 1, 0, 0xA03D, 0, 1, "BPresetSoftButton", "BToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(236, 5, 26, 1, 0, 0xA03D, 0, 2, "BPresetSharpButton", "BToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(237, 5, 26, 1, 0, 0xA03D, 0, 3, "BPresetBrightButton", "BToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(238, 5, 26, 1, 0, 0xA03D, 0, 4, "BDownloadGammaButton", "BToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(239, 5, 26, 1, 0, 0xA03D, 0, 5, "BCustomButton", "BToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(240, 6, 19, 1, 0, 0x1101, 0, 0, "BBrightnessSlider", "BToneAdjustmentButton", ""), // ICAP_BRIGHTNESS
    R(241, 6, 20, 1, 0, 0x1103, 0, 0, "BContrastSlider", "BToneAdjustmentButton", ""), // ICAP_CONTRAST
    R(242, 6, 22, 1, 0, 0x1113, 0, 0, "BShadowSlider", "BToneAdjustmentButton", ""), // ICAP_SHADOW
    R(243, 6, 22, 1, 0, 0x110A, 0, 0, "BHighlightSlider", "BToneAdjustmentButton", ""), // ICAP_HIGHLIGHT
    R(244, 7, 18, 1, 0, 0x1108, 0, 0, "BGammaSlider", "BToneAdjustmentButton", ""), // ICAP_GAMMA
    R(245, 6, 16, 1, 0, 0xA002, 0, 0, "BCharacterThicknessSlider", "BContentAdjustmentButton", ""), // ICAP_EXT_CHARACTERWIDTH
    R(246, 6, 16, 1, 0, 0xA003, 0, 0, "BFadingCompensationSlider", "BContentAdjustmentButton", ""), // ICAP_EXT_FADINGCOMPENSATION
    R(247, 6, 28, 1, 0, 0xA004, 0, 0, "BNoiseRemovalSlider", "BContentAdjustmentButton", ""), // ICAP_EXT_NOISEFILTERSENSITIVITY
    R(248, 5, 27, 1, 0, 0xA005, 0, 0, "BackgroundPatternRemovalDisableButton", "BContentAdjustmentButton", ""), // ICAP_EXT_PATTERNREMOVAL
    R(249, 5, 27, 1, 0, 0xA005, 0, 1, "BackgroundPatternRemovalStandardButton", "BContentAdjustmentButton", ""), // ICAP_EXT_PATTERNREMOVAL
    R(250, 5, 27, 1, 0, 0xA005, 0, 2, "BackgroundPatternRemovalAdvancedButton", "BContentAdjustmentButton", ""), // ICAP_EXT_PATTERNREMOVAL
    R(251, 5, 29, 1, 0, 0xA01A, 0, 0, "BSharpnessNone", "BContentAdjustmentButton", ""), // ICAP_EXT_BINEMPHASIS
    R(252, 5, 29, 1, 0, 0xA01A, 0, 1, "BSharpnessEmphasis", "BContentAdjustmentButton", ""), // ICAP_EXT_BINEMPHASIS
    R(253, 5, 29, 1, 0, 0xA01A, 0, 4, "BSharpnessEdgeExtract", "BContentAdjustmentButton", ""), // ICAP_EXT_BINEMPHASIS
    R(254, 5, 29, 1, 0, 0xA01A, 0, 5, "BSharpnessDeScreen", "BContentAdjustmentButton", ""), // ICAP_EXT_BINEMPHASIS
    R(255, 6, 30, 1, 0, 0xA01A, 0, 0, "BSharpnessEmphasisSlider", "BContentAdjustmentButton", ""), // ICAP_EXT_BINEMPHASIS
    R(256, 6, 31, 1, 0, 0xA01A, 0, 0, "BSharpnessDeScreenSlider", "BContentAdjustmentButton", ""), // ICAP_EXT_BINEMPHASIS
    R(257, 5, 32, 1, 0, 0xA023, 0, 0, "BWhiteLevelFollowerOff", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(258, 5, 32, 1, 0, 0xA023, 0, 1, "BWhiteLevelFollowerOn", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(259, 5, 32, 1, 0, 0xA023, 0, 2, "BWhiteLevelFollowerAuto", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(260, 5, 33, 0, 0, 0xA04F, 0, 0, "BVerticalLineReductionOff", "", ""), // ICAP_EXT_VERTICALLINEREDUCTION
    R(261, 5, 33, 0, 0, 0xA04F, 0, 1, "BVerticalLineReductionOn", "", ""), // ICAP_EXT_VERTICALLINEREDUCTION
    R(262, 5, 34, 1, 0, 0, 0, 0, "BDropoutHardware", "BDropoutButton", ""),
    R(263, 5, 34, 1, 0, 0, 0, 2, "BDropoutGreen", "BDropoutButton", ""),
    R(264, 5, 34, 1, 0, 0, 0, 1, "BDropoutRed", "BDropoutButton", ""),
    R(265, 5, 34, 1, 0, 0, 0, 3, "BDropoutBlue", "BDropoutButton", ""),
    R(266, 5, 34, 1, 0, 0, 0, 5, "BDropoutNone", "BDropoutButton", ""),
    R(267, 5, 34, 1, 0, 0, 0, 4, "BDropoutWhite", "BDropoutButton", ""),
    R(268, 5, 34, 1, 0, 0xA014, 0, 7, "BDropoutCustom1", "BDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR1
    R(269, 5, 34, 1, 0, 0xA015, 0, 8, "BDropoutCustom2", "BDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR2
    R(270, 5, 34, 1, 0, 0xA016, 0, 9, "BDropoutCustom3", "BDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR3
    R(271, 5, 34, 1, 0, 0xA053, 0, 10, "BDropoutCustom4", "BDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR4
    R(272, 5, 34, 1, 0, 0, 0, 6, "BDropoutSaturation", "BDropoutButton", ""),
    R(273, 6, 16, 1, 0, 0xA052, 0, 0, "BDropoutSaturationSlider", "BDropoutButton", ""), // ICAP_EXT_SATURATEDCOLORDROPOUTSENSITIVITY
    R(274, 5, 35, 1, 0, 0xA022, 0, 0, "BImageInverseDisable", "BReverseButton", ""), // ICAP_EXT_IMAGEINVERSE
    R(275, 5, 35, 1, 0, 0xA022, 0, 1, "BImageInverseEnable", "BReverseButton", ""), // ICAP_EXT_IMAGEINVERSE
    R(276, 5, 36, 1, 0, 0x1100, 0, 1, "GAutomaticButton", "GToneAdjustmentButton", ""), // ICAP_AUTOBRIGHT
    R(277, 5, 36, 1, 0, 0xA03D, 0, 0, "GPresetNormalButton", "GToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(278, 5, 36, 1, 0, 0xA03D, 0, 1, "GPresetSoftButton", "GToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(279, 5, 36, 1, 0, 0xA03D, 0, 2, "GPresetSharpButton", "GToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(280, 5, 36, 1, 0, 0xA03D, 0, 3, "GPresetBrightButton", "GToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(281, 5, 36, 1, 0, 0xA03D, 0, 4, "GDownloadGammaButton", "GToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(282, 5, 36, 1, 0, 0xA03D, 0, 5, "GCustomButton", "GToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(283, 6, 19, 1, 0, 0x1101, 0, 0, "GBrightnessSlider", "GToneAdjustmentButton", ""), // ICAP_BRIGHTNESS
    R(284, 6, 20, 1, 0, 0x1103, 0, 0, "GContrastSlider", "GToneAdjustmentButton", ""), // ICAP_CONTRAST
    R(285, 6, 22, 1, 0, 0x1113, 0, 0, "GShadowSlider", "GToneAdjustmentButton", ""), // ICAP_SHADOW
    R(286, 6, 22, 1, 0, 0x110A, 0, 0, "GHighlightSlider", "GToneAdjustmentButton", ""), // ICAP_HIGHLIGHT
    R(287, 7, 18, 1, 0, 0x1108, 0, 0, "GGammaSlider", "GToneAdjustmentButton", ""), // ICAP_GAMMA
    R(288, 5, 37, 1, 0, 0x80F6, 0, 0, "GSharpnessNone", "GContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(289, 5, 37, 1, 0, 0x80F6, 0, 1, "GSharpnessEmphasis", "GContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(290, 5, 37, 1, 0, 0x80F6, 0, 4, "GSharpnessEdgeExtract", "GContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(291, 5, 37, 1, 0, 0x80F6, 0, 5, "GSharpnessDeScreen", "GContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(292, 6, 38, 1, 0, 0x80F6, 0, 0, "GSharpnessEmphasisSlider", "GContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(293, 6, 39, 1, 0, 0x80F6, 0, 0, "GSharpnessDeScreenSlider", "GContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(294, 5, 40, 1, 0, 0xA019, 0, 0, "GBackgroundSmoothingNone", "GContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHING
    R(295, 5, 40, 1, 0, 0xA019, 0, 1, "GBackgroundSmoothingAutomatic", "GContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHING
    R(296, 5, 40, 1, 0, 0xA019, 0, 2, "GBackgroundSmoothingWhite", "GContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHING
    R(297, 6, 16, 1, 0, 0xA000, 0, 0, "GBackgroundSmoothingSlider", "GContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHINGLEVEL
    R(298, 6, 16, 1, 0, 0xA065, 0, 0, "GBackgroundSmoothingWhiteSlider", "GContentAdjustmentButton", ""),
    R(299, 5, 41, 1, 0, 0xA023, 0, 0, "GWhiteLevelFollowerOff", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(300, 5, 41, 1, 0, 0xA023, 0, 1, "GWhiteLevelFollowerOn", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(301, 5, 41, 1, 0, 0xA023, 0, 2, "GWhiteLevelFollowerAuto", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(302, 5, 42, 0, 0, 0xA04F, 0, 0, "GVerticalLineReductionOff", "", ""), // ICAP_EXT_VERTICALLINEREDUCTION
    R(303, 5, 42, 0, 0, 0xA04F, 0, 1, "GVerticalLineReductionOn", "", ""), // ICAP_EXT_VERTICALLINEREDUCTION
    R(304, 5, 43, 1, 0, 0, 0, 0, "GDropoutHardware", "GDropoutButton", ""),
    R(305, 5, 43, 1, 0, 0, 0, 2, "GDropoutGreen", "GDropoutButton", ""),
    R(306, 5, 43, 1, 0, 0, 0, 1, "GDropoutRed", "GDropoutButton", ""),
    R(307, 5, 43, 1, 0, 0, 0, 3, "GDropoutBlue", "GDropoutButton", ""),
    R(308, 5, 43, 1, 0, 0, 0, 5, "GDropoutNone", "GDropoutButton", ""),
    R(309, 5, 43, 1, 0, 0, 0, 4, "GDropoutWhite", "GDropoutButton", ""),
    R(310, 5, 43, 1, 0, 0xA014, 0, 7, "GDropoutCustom1", "GDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR1
    R(311, 5, 43, 1, 0, 0xA015, 0, 8, "GDropoutCustom2", "GDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR2
    R(312, 5, 43, 1, 0, 0xA016, 0, 9, "GDropoutCustom3", "GDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR3
    R(313, 5, 43, 1, 0, 0xA053, 0, 10, "GDropoutCustom4", "GDropoutButton", ""), // ICAP_EXT_DROPOUTCOLOR4
    R(314, 5, 43, 1, 0, 0, 0, 6, "GDropoutSaturation", "GDropoutButton", ""),
    R(315, 6, 16, 1, 0, 0xA052, 0, 0, "GDropoutSaturationSlider", "GDropoutButton", ""), // ICAP_EXT_SATURATEDCOLORDROPOUTSENSITIVITY
    R(316, 5, 44, 1, 0, 0xA022, 0, 0, "GImageInverseDisable", "GReverseButton", ""), // ICAP_EXT_IMAGEINVERSE
    R(317, 5, 44, 1, 0, 0xA022, 0, 1, "GImageInverseEnable", "GReverseButton", ""), // ICAP_EXT_IMAGEINVERSE
    R(318, 5, 45, 1, 0, 0x1100, 0, 1, "CAutomaticButton", "CToneAdjustmentButton", ""), // ICAP_AUTOBRIGHT
    R(319, 5, 45, 1, 0, 0xA03D, 0, 0, "CPresetNormalButton", "CToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(320, 5, 45, 1, 0, 0xA03D, 0, 1, "CPresetSoftButton", "CToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(321, 5, 45, 1, 0, 0xA03D, 0, 2, "CPresetSharpButton", "CToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(322, 5, 45, 1, 0, 0xA03D, 0, 3, "CPresetBrightButton", "CToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(323, 5, 45, 1, 0, 0xA03D, 0, 4, "CDownloadGammaButton", "CToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(324, 5, 45, 1, 0, 0xA03D, 0, 5, "CCustomButton", "CToneAdjustmentButton", ""), // ICAP_EXT_PRESET
    R(325, 6, 19, 1, 0, 0x1101, 0, 0, "CBrightnessSlider", "CToneAdjustmentButton", ""), // ICAP_BRIGHTNESS
    R(326, 6, 20, 1, 0, 0x1103, 0, 0, "CContrastSlider", "CToneAdjustmentButton", ""), // ICAP_CONTRAST
    R(327, 6, 22, 1, 0, 0x1113, 0, 0, "CShadowSlider", "CToneAdjustmentButton", ""), // ICAP_SHADOW
    R(328, 6, 22, 1, 0, 0x110A, 0, 0, "CHighlightSlider", "CToneAdjustmentButton", ""), // ICAP_HIGHLIGHT
    R(329, 7, 18, 1, 0, 0x1108, 0, 0, "CGammaSlider", "CToneAdjustmentButton", ""), // ICAP_GAMMA
    R(330, 5, 46, 1, 0, 0x80F6, 0, 0, "CSharpnessNone", "CContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(331, 5, 46, 1, 0, 0x80F6, 0, 1, "CSharpnessEmphasis", "CContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(332, 5, 46, 1, 0, 0x80F6, 0, 4, "CSharpnessEdgeExtract", "CContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(333, 5, 46, 1, 0, 0x80F6, 0, 5, "CSharpnessDeScreen", "CContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(334, 6, 47, 1, 0, 0x80F6, 0, 0, "CSharpnessEmphasisSlider", "CContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(335, 6, 48, 1, 0, 0x80F6, 0, 0, "CSharpnessDeScreenSlider", "CContentAdjustmentButton", ""), // ICAP_EXT_COLOREMPHASIS
    R(336, 5, 49, 1, 0, 0xA019, 0, 0, "CBackgroundSmoothingNone", "CContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHING
    R(337, 5, 49, 1, 0, 0xA019, 0, 1, "CBackgroundSmoothingAutomatic", "CContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHING
    R(338, 5, 49, 1, 0, 0xA019, 0, 2, "CBackgroundSmoothingWhite", "CContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHING
    R(339, 6, 16, 1, 0, 0xA000, 0, 0, "CBackgroundSmoothingSlider", "CContentAdjustmentButton", ""), // ICAP_EXT_BACKGROUNDSMOOTHINGLEVEL
    R(340, 6, 16, 1, 0, 0xA065, 0, 0, "CBackgroundSmoothingWhiteSlider", "CContentAdjustmentButton", ""),
    R(341, 5, 50, 1, 0, 0xA023, 0, 0, "CWhiteLevelFollowerOff", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(342, 5, 50, 1, 0, 0xA023, 0, 1, "CWhiteLevelFollowerOn", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(343, 5, 50, 1, 0, 0xA023, 0, 2, "CWhiteLevelFollowerAuto", "", ""), // ICAP_EXT_WHITELEVELFOLLOW
    R(344, 5, 51, 0, 0, 0xA04F, 0, 0, "CVerticalLineReductionOff", "", ""), // ICAP_EXT_VERTICALLINEREDUCTION
    R(345, 5, 51, 0, 0, 0xA04F, 0, 1, "CVerticalLineReductionOn", "", ""), // ICAP_EXT_VERTICALLINEREDUCTION
    R(346, 5, 52, 1, 0, 0x80D3, 0, 0, "CsRGBDisableButton", "CsRGBButton", ""), // ICAP_EXT_SRGB
    R(347, 5, 52, 1, 0, 0x80D3, 0, 1, "CsRGBEnableButton", "CsRGBButton", ""), // ICAP_EXT_SRGB
    R(348, 5, 53, 1, 0, 0xA022, 0, 0, "CImageInverseDisable", "CReverseButton", ""), // ICAP_EXT_IMAGEINVERSE
    R(349, 5, 53, 1, 0, 0xA022, 0, 1, "CImageInverseEnable", "CReverseButton", ""), // ICAP_EXT_IMAGEINVERSE
    R(350, 5, 54, 0, 0, 0xB012, 0, 0, "CroppingAutomaticSize", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(351, 5, 54, 0, 0, 0xB012, 0, 99, "CroppingAutomaticLongPage", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(352, 5, 54, 0, 0, 0xB012, 0, 1, "CroppingPaperSize", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(353, 5, 54, 0, 0, 0xB012, 0, 2, "CroppingDeskew", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(354, 5, 54, 0, 0, 0xB012, 0, 4, "CroppingEndOfPageDetection", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(355, 5, 54, 0, 0, 0xB012, 0, 3, "CroppingOverscan", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(356, 5, 54, 0, 0, 0xB012, 0, 5, "CroppingEndOfPageOverscan", "OutputSizeButton", ""), // INTERNAL_ICAP_CROPPINGMODE
    R(357, 5, 55, 0, 0, 0xB013, 0, 0, "CroppingBackgroundColorNone", "", ""), // INTERNAL_ICAP_CROPPINGBGCOLOR
    R(358, 5, 55, 0, 0, 0xB013, 0, 1, "CroppingBackgroundColorWhite", "", ""), // INTERNAL_ICAP_CROPPINGBGCOLOR
    R(359, 5, 55, 0, 0, 0xB013, 0, 2, "CroppingBackgroundColorBlack", "", ""), // INTERNAL_ICAP_CROPPINGBGCOLOR
    R(360, 5, 56, 0, 0, 0xA06D, 0, 0, "CroppingMarginButton", "", ""),
    R(361, 5, 56, 0, 0, 0xA06D, 0, 1, "ScanningAreaButton", "", ""),
    R(362, 5, 57, 0, 0, 0xA059, 0, 0, "CroppingPrioritySpeedButton", "", ""),
    R(363, 5, 57, 0, 0, 0xA059, 0, 1, "CroppingPriorityAccuracyButton", "", ""),
    R(364, 9, 94, 1, 0, 0xA020, 0xA01F, 0, "ScanningAreaTop", "", ""), // ICAP_EXT_FRAMES_INDUNIT
    R(365, 8, 97, 2, 5, 0xA020, 0xA01F, 0, "ScanningAreaTop", "", ""), // ICAP_EXT_FRAMES_INDUNIT
    R(366, 10, 97, 2, 4, 0xA020, 0xA01F, 0, "ScanningAreaLeft", "", ""), // ICAP_EXT_FRAMES_INDUNIT
    R(367, 10, 97, 2, 6, 0xA020, 0xA01F, 0, "ScanningAreaWidth", "", ""), // ICAP_EXT_FRAMES_INDUNIT
    R(368, 10, 97, 2, 7, 0xA020, 0xA01F, 0, "ScanningAreaLength", "", ""), // ICAP_EXT_FRAMES_INDUNIT
    R(369, 9, 94, 1, 0, 0xA028, 0xA029, 0, "CroppingMarginSpinBox", "", ""), // ICAP_EXT_OVUDCROP, ICAP_EXT_OVUDCROPUNIT
    R(370, 13, 94, 0, 0, 0xA028, 0xA029, 0, "CroppingMarginSpinBox", "", ""), // ICAP_EXT_OVUDCROP, ICAP_EXT_OVUDCROPUNIT
    R(371, 5, 58, 0, 0, 0x80FB, 0, 0, "SplitImageNone", "SplitImageButton", ""), // ICAP_EXT_SPLITIMAGE
    R(372, 5, 58, 0, 0, 0x80FB, 0, 1, "SplitImage2UpTopBottom", "SplitImageButton", ""), // ICAP_EXT_SPLITIMAGE
    R(373, 5, 59, 3, 0, 0, 0, 0, "Rotate000", "RotateButton", ""),
    R(374, 5, 59, 3, 0, 0, 0, 90, "Rotate090", "RotateButton", ""),
    R(375, 5, 59, 3, 0, 0, 0, 270, "Rotate270", "RotateButton", ""),
    R(376, 5, 59, 3, 0, 0, 0, 180, "Rotate180", "RotateButton", ""),
    R(377, 5, 59, 3, 0, 0, 0, 999, "RotateAuto", "RotateButton", ""),
    R(378, 5, 60, 1, 0, 0, 0, 0, "FlipSideRotationBook", "RotateButton", ""),
    R(379, 5, 60, 1, 0, 0, 0, 1, "FlipSideRotationFanfold", "RotateButton", ""),
    R(380, 5, 61, 1, 0, 0xA040, 0, 0, "EdgeRepairEnabledOff", "", ""), // ICAP_EXT_EDGECORRECTIONENABLED
    R(381, 5, 61, 1, 0, 0xA040, 0, 1, "EdgeRepairEnabledOn", "", ""), // ICAP_EXT_EDGECORRECTIONENABLED
    R(382, 5, 62, 1, 0, 0xA024, 0, 0, "PageEdgeFillerEnabledOff", "", ""), // ICAP_EXT_PAGEEDGEFILLERENABLED
    R(383, 5, 62, 1, 0, 0xA024, 0, 1, "PageEdgeFillerEnabledOn", "", ""), // ICAP_EXT_PAGEEDGEFILLERENABLED
    R(384, 5, 63, 1, 0, 0xA025, 0, 2, "PageEdgeFillerColorWhite", "", ""), // ICAP_EXT_PAGEEDGEFILLERCOLOR
    R(385, 5, 63, 1, 0, 0xA025, 0, 1, "PageEdgeFillerColorBlack", "", ""), // ICAP_EXT_PAGEEDGEFILLERCOLOR
    R(386, 9, 94, 1, 1, 0xA026, 0xA027, 0, "PageEdgeFillerSizeTop", "", ""), // ICAP_EXT_PAGEEDGEFILLERSIZE
    R(387, 8, 95, 1, 1, 0xA026, 0xA027, 0, "PageEdgeFillerSizeTop", "", ""), // ICAP_EXT_PAGEEDGEFILLERSIZE
    R(388, 10, 95, 1, 2, 0xA026, 0xA027, 0, "PageEdgeFillerSizeBottom", "", ""), // ICAP_EXT_PAGEEDGEFILLERSIZE
    R(389, 10, 95, 1, 0, 0xA026, 0xA027, 0, "PageEdgeFillerSizeLeft", "", ""), // ICAP_EXT_PAGEEDGEFILLERSIZE
    R(390, 10, 95, 1, 3, 0xA026, 0xA027, 0, "PageEdgeFillerSizeRight", "", ""), // ICAP_EXT_PAGEEDGEFILLERSIZE
    R(391, 5, 64, 1, 0, 0x80F1, 0, 0, "PunchHoleRemovalOff", "PunchHoleButton", ""), // ICAP_EXT_HOLEPUNCHREMOVAL
    R(392, 5, 64, 1, 0, 0x80F1, 0, 2, "PunchHoleRemovalOn", "PunchHoleButton", ""), // ICAP_EXT_HOLEPUNCHREMOVAL
    R(393, 5, 65, 1, 0, 0x80F1, 0, 2, "PunchHoleFillWithBackGroundColor", "PunchHoleButton", ""), // ICAP_EXT_HOLEPUNCHREMOVAL
    R(394, 5, 65, 1, 0, 0x80F1, 0, 1, "PunchHoleFillWithWhite", "PunchHoleButton", ""), // ICAP_EXT_HOLEPUNCHREMOVAL
    R(395, 5, 66, 1, 0, 0, 0, -2, "BlankPageDoNotDetect", "BlankPageButton", ""),
    R(396, 5, 66, 1, 0, 0, 0, -1, "BlankPageDetect", "BlankPageButton", ""),
    R(397, 5, 67, 1, 0, 0, 0, 0, "BlankPageDoNotOutputButton", "BlankPageButton", ""),
    R(398, 5, 67, 1, 0, 0, 0, 1, "BlankPageOutputButton", "BlankPageButton", ""),
    R(399, 6, 16, 1, 0, 0xA00A, 0, 0, "BlankPageSensitivitySlider", "BlankPageButton", ""), // ICAP_EXT_BLANKPAGESENSITIVITY
    R(400, 5, 68, 2, 0, 0, 0, 0, "MultifeedNotDetectButton", "MultifeedButton", ""),
    R(401, 5, 68, 2, 0, 0, 0, 1, "MultifeedDetectButton", "MultifeedButton", ""),
    R(402, 5, 68, 2, 0, 0, 0, 2, "MultifeedDetectOverlappingButton", "MultifeedButton", ""),
    R(403, 5, 70, 2, 0, 0, 0, 1, "MultifeedHardwareSetting", "MultifeedButton", ""),
    R(404, 5, 70, 2, 0, 0, 0, 2, "MultifeedCheckOverlapping", "MultifeedButton", ""),
    R(405, 5, 70, 2, 0, 0, 0, 3, "MultifeedCheckLength", "MultifeedButton", ""),
    R(406, 5, 70, 2, 0, 0, 0, 4, "MultifeedCheckOverlappingAndLength", "MultifeedButton", ""),
    R(407, 5, 69, 2, 0, 0, 0, 0, "MultifeedActionStop", "", ""),
    R(408, 5, 69, 2, 0, 0, 0, 1, "MultifeedActionStopAndShowImage", "", ""),
    R(409, 5, 69, 2, 0, 0, 0, 2, "MultifeedActionDoNotStop", "", ""),
    R(410, 18, 71, 2, 0, 0xA05C, 0, 0, "MultifeedModeChangeGroupBox", "", ""), // ICAP_EXT_MULTIFEED_MODECHANGE
    R(411, 8, 94, 2, 0, 0xA05D, 0xA05E, 0, "MultifeedModeChangeSize", "", ""),
    R(412, 9, 94, 2, 0, 0xA05D, 0xA05E, 0, "MultifeedModeChangeSize", "", ""),
    R(413, 5, 72, 2, 0, 0x8114, 0, 0, "OverSkewDetectionOff", "OverSkewDetectionButton", ""), // CAP_EXT_ABNORMALSKEWCHECK_ENABLED
    R(414, 5, 72, 2, 0, 0x8114, 0, 1, "OverSkewDetectionOn", "OverSkewDetectionButton", ""), // CAP_EXT_ABNORMALSKEWCHECK_ENABLED
    R(415, 5, 73, 2, 0, 0x80FD, 0, 0, "PrePickOff", "PrePickButton", ""), // CAP_EXT_PREPICK
    R(416, 5, 73, 2, 0, 0x80FD, 0, 1, "PrePickOn", "PrePickButton", ""), // CAP_EXT_PREPICK
    R(417, 5, 74, 2, 0, 0x80FE, 0, 0, "PaperProtectionOff", "PaperProtectionButton", ""), // CAP_EXT_PAPERPROTECTION
    R(418, 5, 74, 2, 0, 0x80FE, 0, 1, "PaperProtectionOn", "PaperProtectionButton", ""), // CAP_EXT_PAPERPROTECTION
    R(419, 5, 74, 2, 0, 0x80FE, 0, 2, "PaperProtectionHardwareSetting", "PaperProtectionButton", ""), // CAP_EXT_PAPERPROTECTION
    R(420, 5, 77, 2, 0, 0x1017, 0, 0, "BatchDisableButton", "BatchDetectionButton", ""), // CAP_JOBCONTROL
    R(421, 5, 77, 2, 0, 0x1017, 0, 1, "BatchEnableButton", "BatchDetectionButton", ""), // CAP_JOBCONTROL
    R(422, 5, 79, 2, 0, 0x1017, 0, 1, "BatchIncludeAndContinue", "", ""), // CAP_JOBCONTROL
    R(423, 5, 79, 2, 0, 0x1017, 0, 3, "BatchExcludeAndContinue", "", ""), // CAP_JOBCONTROL
    R(424, 5, 79, 2, 0, 0x1017, 0, 2, "BatchIncludeAndStop", "", ""), // CAP_JOBCONTROL
    R(425, 5, 79, 2, 0, 0x1017, 0, 4, "BatchExcludeAndStop", "", ""), // CAP_JOBCONTROL
    R(426, 5, 78, 2, 0, 0xA038, 0, 1, "BatchJobControlNormalSheet", "", ""), // CAP_EXT_JOBCONTROLMODE
    R(427, 5, 78, 2, 0, 0xA038, 0, 2, "BatchJobControlPatchCode", "", ""), // CAP_EXT_JOBCONTROLMODE
    R(428, 5, 80, 2, 0, 0x113F, 0, 0, "PatchCodeDisableButton", "PatchCodeButton", ""),
    R(429, 5, 80, 2, 0, 0x113F, 0, 1, "PatchCodeEnableButton", "PatchCodeButton", ""),
    R(430, 17, 82, 2, 0, 0x1142, 0, 0, "", "PatchCodeButton", ""),
    R(431, 5, 81, 2, 0, 0x1143, 0, 0, "PatchCodeDirectionHorizontalButton", "PatchCodeButton", ""),
    R(432, 5, 81, 2, 0, 0x1143, 0, 1, "PatchCodeDirectionVerticalButton", "PatchCodeButton", ""),
    R(433, 5, 81, 2, 0, 0x1143, 0, 3, "PatchCodeDirectionBothButton", "PatchCodeButton", ""),
    R(434, 5, 83, 2, 0, 0x1137, 0, 0, "BarcodeDisableButton", "BarcodeButton", ""),
    R(435, 5, 83, 2, 0, 0x1137, 0, 1, "BarcodeEnableButton", "BarcodeButton", ""),
    R(436, 17, 84, 1, 0, 0x113A, 0, 0, "", "", ""),
    R(437, 5, 85, 2, 0, 0, 0, 0, "BarcodeDirectionHorizontalButton", "BarcodeButton", ""),
    R(438, 5, 85, 2, 0, 0, 0, 1, "BarcodeDirectionVerticalButton", "BarcodeButton", ""),
    R(439, 5, 85, 2, 0, 0, 0, 2, "BarcodeDirectionBothButton", "BarcodeButton", ""),
    R(440, 11, 94, 2, 0, 0x1139, 0, 0, "BarcodeMaximumSearchSpinBox", "", ""),
    R(441, 5, 86, 2, 0, 0, 0, 0, "BarcodeRegionWholeButton", "BarcodeButton", ""),
    R(442, 5, 86, 2, 0, 0, 0, 1, "BarcodeRegionCustomButton", "BarcodeButton", ""),
    R(443, 9, 94, 2, 0, 0xA033, 0xA034, 0, "BarcodeRegionTopSpinBox", "", ""), // ICAP_EXT_BARCODEAREA, ICAP_EXT_BARCODEAREAUNIT
    R(444, 10, 96, 2, 4, 0xA033, 0xA034, 0, "BarcodeRegionLeftSpinBox", "", ""), // ICAP_EXT_BARCODEAREA, ICAP_EXT_BARCODEAREAUNIT
    R(445, 8, 96, 2, 5, 0xA033, 0xA034, 0, "BarcodeRegionTopSpinBox", "", ""), // ICAP_EXT_BARCODEAREA, ICAP_EXT_BARCODEAREAUNIT
    R(446, 10, 96, 2, 6, 0xA033, 0xA034, 0, "BarcodeRegionWidthSpinBox", "", ""), // ICAP_EXT_BARCODEAREA, ICAP_EXT_BARCODEAREAUNIT
    R(447, 10, 96, 2, 7, 0xA033, 0xA034, 0, "BarcodeRegionLengthSpinBox", "", ""), // ICAP_EXT_BARCODEAREA, ICAP_EXT_BARCODEAREAUNIT
    R(448, 5, 75, 2, 0, 0xA032, 0, 0, "NormalScanButton", "ScanModeButton", ""),
    R(449, 5, 75, 2, 0, 0xA032, 0, 1, "AssistedScanButton", "ScanModeButton", ""),
    R(450, 5, 75, 2, 0, 0xA032, 0, 2, "GUIButton", "ScanModeButton", ""),
    R(451, 5, 76, 2, 0, 0xA054, 0, 0, "ContinueScanningOffButton", "ContinueScanningButton", ""), // CAP_EXT_CONTINUEREADENABLED
    R(452, 5, 76, 2, 0, 0xA054, 0, 1, "ContinueScanningOnButton", "ContinueScanningButton", ""), // CAP_EXT_CONTINUEREADENABLED
    R(453, 5, 87, 2, 0, 0, 0, 0, "ImprinterDisableButton", "ImprinterButton", ""),
    R(454, 5, 87, 2, 0, 0, 0, 1, "ImprinterEnableButton", "ImprinterButton", ""),
    R(455, 5, 87, 2, 0, 0, 0, 2, "ImprinterEnablePreButton", "ImprinterButton", ""),
    R(456, 5, 87, 2, 0, 0, 0, 3, "ImprinterEnablePostButton", "ImprinterButton", ""),
    R(457, 5, 87, 2, 0, 0, 0, 4, "ImprinterEnableFrontButton", "ImprinterButton", ""),
    R(458, 5, 87, 2, 0, 0, 0, 5, "ImprinterEnableBackButton", "ImprinterButton", ""),
    R(459, 9, 94, 1, 0, 0x1045, 0xA009, 0, "StartPositionWidget", "", ""), // CAP_PRINTERVERTICALOFFSET, ICAP_EXT_PRINTPOSITIONUNIT
    R(460, 8, 94, 1, 0, 0x1045, 0xA009, 0, "StartPositionWidget", "", ""), // CAP_PRINTERVERTICALOFFSET, ICAP_EXT_PRINTPOSITIONUNIT
    R(461, 5, 91, 2, 0, 0, 0, 0, "ImprinterTopToBottom", "ImprinterButton", ""),
    R(462, 5, 91, 2, 0, 0, 0, 1, "ImprinterBottomToTop", "ImprinterButton", ""),
    R(463, 5, 90, 2, 0, 0, 0, 0, "ImprinterFontHorizontalNormal", "ImprinterButton", ""),
    R(464, 5, 90, 2, 0, 0, 0, 2, "ImprinterFontHorizontalNarrow", "ImprinterButton", ""),
    R(465, 5, 90, 2, 0, 0, 0, 1, "ImprinterFontHorizontalBold", "ImprinterButton", ""),
    R(466, 5, 90, 2, 0, 0, 0, 3, "ImprinterFontVerticalNormal", "ImprinterButton", ""),
    R(467, 5, 90, 2, 0, 0, 0, 4, "ImprinterFontVerticalBold", "ImprinterButton", ""),
    R(468, 11, 94, 1, 0, 0xB010, 0, 0, "ImprinterCounterWidget", "", ""),
    R(469, 12, 94, 2, 0, 0x80F8, 0, 0, "ImprinterCounterStep", "", ""), // ICAP_EXT_ENDORSERCOUNTERSTEP
    R(470, 15, 89, 2, 0, 0x102A, 0, 0, "ImprinterStringEdit", "", ""), // CAP_PRINTERSTRING
    R(471, 5, 88, 2, 0, 0xA031, 0, 0, "SynchronizeDisableButton", "", ""), // ICAP_EXT_ENDORSERSYNCHRONIZATION
    R(472, 5, 88, 2, 0, 0xA031, 0, 1, "SynchronizeEnableButton", "", ""), // ICAP_EXT_ENDORSERSYNCHRONIZATION
    R(473, 5, 92, 1, 0, 0, 0, 0, "EndorserDisableButton", "EndorserButton", ""),
    R(474, 5, 92, 1, 0, 0, 0, 1, "EndorserEnableButton", "EndorserButton", ""),
    R(475, 9, 94, 1, 0, 0xA02B, 0xA02E, 0, "EndorserXOffsetWidget", "", ""), // ICAP_EXT_DIGITALENDORSERXOFFSET, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT
    R(476, 8, 94, 1, 0, 0xA02B, 0xA02E, 0, "EndorserXOffsetWidget", "", ""), // ICAP_EXT_DIGITALENDORSERXOFFSET, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT
    R(477, 10, 94, 1, 0, 0xA02C, 0xA02E, 0, "EndorserYOffsetWidget", "", ""), // ICAP_EXT_DIGITALENDORSERYOFFSET, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT
    R(478, 11, 94, 1, 0, 0xB011, 0, 0, "EndorserCounterWidget", "", ""),
    R(479, 12, 94, 1, 0, 0xA02F, 0, 0, "EndorserCounterStep", "", ""), // ICAP_EXT_DIGITALENDORSERCOUNTERSTEP
    R(480, 15, 93, 1, 0, 0xA02D, 0, 0, "EndorserStringEdit", "", ""), // ICAP_EXT_DIGITALENDORSERSTRING
    R(481, 20, 7, 1, 0, 0, 0, 0, "OptionToolButton", "", ""),
    R(482, 20, 7, 1, 0, 0, 0, 1, "OptionToolButton", "", ""),
    R(483, 20, 98, 2, 0, 0, 0, 4, "", "", ""),
    R(484, 20, 98, 2, 0, 0, 0, 5, "", "", ""),
    R(485, 20, 98, 2, 0, 0, 0, 7, "", "", ""),
    R(486, 20, 98, 2, 0, 0, 0, 8, "", "", ""),
    R(487, 20, 98, 2, 0, 0, 0, 10, "", "", ""),
    R(488, 20, 98, 2, 0, 0, 0, 11, "", "", ""),
    R(489, 20, 99, 1, 0, 0xA069, 0, 0, "OptionToolButton", "", ""),
    R(490, 20, 99, 1, 0, 0xA069, 0, 1, "OptionToolButton", "", ""),
    R(491, 21, 100, 1, 0, 0, 0, 12, "FrontSingleBnWButton", "", ""),
    R(492, 21, 100, 1, 0, 0, 0, 13, "FrontSingleGrayscaleButton", "", ""),
    R(493, 21, 100, 1, 0, 0, 0, 14, "FrontSingleColorButton", "", ""),
    R(494, 21, 100, 1, 0, 0, 0, 15, "FrontAutoBnWButton", "", ""),
    R(495, 21, 100, 1, 0, 0, 0, 16, "FrontAutoGrayscaleButton", "", ""),
    R(496, 21, 100, 1, 0, 0, 0, 17, "FrontAutoColorButton", "", ""),
    R(497, 21, 100, 1, 0, 0, 0, 18, "FrontMultiStream1Button", "", ""),
    R(498, 21, 100, 1, 0, 0, 0, 19, "FrontMultiStream2Button", "", ""),
    R(499, 21, 100, 1, 0, 0, 0, 20, "FrontMultiStream3Button", "", ""),
    R(500, 21, 100, 1, 0, 0, 0, 21, "FrontLengthShortButton", "", ""),
    R(501, 21, 100, 1, 0, 0, 0, 22, "FrontLengthLongButton", "", ""),
    R(502, 21, 100, 1, 0, 0, 0, 23, "BackSingleBnWButton", "", ""),
    R(503, 21, 100, 1, 0, 0, 0, 24, "BackSingleGrayscaleButton", "", ""),
    R(504, 21, 100, 1, 0, 0, 0, 25, "BackSingleColorButton", "", ""),
    R(505, 21, 100, 1, 0, 0, 0, 26, "BackAutoBnWButton", "", ""),
    R(506, 21, 100, 1, 0, 0, 0, 27, "BackAutoGrayscaleButton", "", ""),
    R(507, 21, 100, 1, 0, 0, 0, 28, "BackAutoColorButton", "", ""),
    R(508, 21, 100, 1, 0, 0, 0, 29, "BackMultiStream1Button", "", ""),
    R(509, 21, 100, 1, 0, 0, 0, 30, "BackMultiStream2Button", "", ""),
    R(510, 21, 100, 1, 0, 0, 0, 31, "BackMultiStream3Button", "", ""),
    R(511, 21, 100, 1, 0, 0, 0, 32, "BackLengthShortButton", "", ""),
    R(512, 21, 100, 1, 0, 0, 0, 33, "BackLengthLongButton", "", ""),
    R(513, 21, 100, 1, 0, 0, 0, 1, "CarrierSingleBnWButton", "", ""),
    R(514, 21, 100, 1, 0, 0, 0, 2, "CarrierSingleGrayscaleButton", "", ""),
    R(515, 21, 100, 1, 0, 0, 0, 3, "CarrierSingleColorButton", "", ""),
    R(516, 21, 100, 1, 0, 0, 0, 4, "CarrierAutoBnWButton", "", ""),
    R(517, 21, 100, 1, 0, 0, 0, 5, "CarrierAutoGrayscaleButton", "", ""),
    R(518, 21, 100, 1, 0, 0, 0, 6, "CarrierAutoColorButton", "", ""),
    R(519, 21, 100, 1, 0, 0, 0, 7, "CarrierMultiStream1Button", "", ""),
    R(520, 21, 100, 1, 0, 0, 0, 8, "CarrierMultiStream2Button", "", ""),
    R(521, 21, 100, 1, 0, 0, 0, 9, "CarrierMultiStream3Button", "", ""),
    R(522, 21, 100, 1, 0, 0, 0, 10, "CarrierLengthShortButton", "", ""),
    R(523, 21, 100, 1, 0, 0, 0, 11, "CarrierLengthLongButton", "", ""),
};
#undef R

}  // namespace

// Plain array access, so the id doubles as the row position: id 87 gives the row that starts with
// 87. The caller must pass an id from 0 to kQtUiItemCount - 1, as no range check happens here,
// unlike in the tool-tip lookup below. The reference points into a constant table with static
// storage, so it stays valid for the whole run and needs no copy or release. Object names are not
// unique keys: ids 100 and 101 are separate rows of different kinds that share one name, so keep
// hold of the id to tell them apart.
const QtUiItemRow& QtUiItemTableRow(QtUiUniqueID id) { return kItems[id]; }

// Resolves a tip in two steps, id to text index and text index to string, so that items can share
// one text. For example, ids 27, 32 and 37 (the B, G and C tone adjustment buttons) all map to
// index 27, "Adjust the tone quality of the output image.", and changing that entry changes the
// tip of all three. The result is the English source text, with no translation done here. It is a
// pointer to a string literal, is never null, and must be neither freed nor modified.
const char* QtUiToolTipSourceText(QtUiUniqueID id) {
    // Tests both ends because the id is used directly as an array index: a negative one would read
    // before kToolTipOf, and kQtUiItemCount itself is already one past its last entry. An id out
    // of range gives an empty text, just as an item without a tip does (ids 481 to 490 map to
    // index 0), so a caller can't tell the two cases apart from the result.
    if (id < 0 || id >= kQtUiItemCount) return "";
    // Only the id has been checked, so each entry of kToolTipOf must itself be a valid index into
    // kToolTipTexts. The highest one in use is 385, for id 523, which is the last text. Inserting
    // or removing a text in the middle shifts the later ones and would silently give many items
    // the wrong tip unless their indices are renumbered too; appending at the end leaves existing
    // indices intact. An id left out at the end of kToolTipOf would be zero-filled and so fall
    // back to the empty text at index 0.
    return kToolTipTexts[kToolTipOf[id]];
}
