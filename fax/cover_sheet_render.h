// The cover sheet of a LAN fax drawn as a one-page PDF document: the sender block, the
// recipients and the notes flowed down the page in two 12-point styles, and an optional
// picture from the cover-sheet library laid over them at its density. The fax setup and
// cover setup dialogs draw their previews with it.
#pragma once

#include "platform/cf/status.h"
#include "platform/cf/values.h"
#include "platform/graphics/context.h"
#include "watermark/watermark_data.h"

// The two cover papers, in points.
inline constexpr graphics::Rect kFaxCoverLetterPage{0, 0, 612, 792};
inline constexpr graphics::Rect kFaxCoverA4Page{0, 0, 595, 842};

// The margin kept free on every side of the page, and how far below the top of the text
// area the first block starts, in points.
inline constexpr double kFaxCoverMargin = 31;
inline constexpr double kFaxCoverTopSpace = 72;
// The space between two blocks, in points.
inline constexpr double kFaxCoverBlockSpace = 12;

// Renders one cover page of page.width x page.height points (the origin is ignored: the
// media box starts at 0, 0) into a new PDF document whose bytes go to writer. Each block
// (sender, recipients, notes) is drawn when its text is neither null nor empty, its label
// (bold) only when not null or empty; texts wrap at words, a word wider than the line at
// characters, and line feeds end lines; a line that would reach below the bottom margin
// ends the page's text. picture, when not null, is drawn over the text with
// DrawWatermark at its density (0 to 100 percent) as one translucent layer; its xPos and
// yPos are updated for a text. Returns noErr; paramErr for a page size not above the
// margins or above 14400 points, or a null writer; ioErr when the document cannot be
// made or written.
[[nodiscard]] OSStatus DrawFaxCover(const graphics::PDFWriter& writer, const graphics::Rect& page,
                                    const cf::String* fromLabel, const cf::String* senderText,
                                    const cf::String* toLabel, const cf::String* recipientsText,
                                    const cf::String* notesLabel, const cf::String* notesText,
                                    WatermarkData* picture);
