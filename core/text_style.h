#pragma once

#include <cstdint>

// The style word of the text printer (interface/text_print.h): its bits, and the style words the
// screens and the world's messages share, each composed of them.

// TextPrintFlags, the 16-bit style word.
constexpr uint32_t kPrintFontMask = 0x000F;  // 1 to 6 a font slot, any other value keeps the current font
constexpr uint32_t kPrint6Point = 1;
constexpr uint32_t kPrint8Point = 2;
constexpr uint32_t kPrint3Point = 3;
constexpr uint32_t kPrintLed = 4;
constexpr uint32_t kPrintVcr = 5;
constexpr uint32_t kPrintGrad6 = 6;
constexpr uint32_t kPrintEdgeMask = 0x00F0;  // acts only for the exact values below
constexpr uint32_t kPrintEdgeFull = 0x0010;
constexpr uint32_t kPrintEdgeShadow = 0x0020;
constexpr uint32_t kPrintEdgeOutline = 0x0040;
constexpr uint32_t kPrintEdgeDark = 0x0080;
constexpr uint32_t kPrintCentre = 0x0100;
constexpr uint32_t kPrintRight = 0x0200;
constexpr uint32_t kPrintRemap1 = 0x1000;
constexpr uint32_t kPrintRemap2 = 0x2000;
constexpr uint32_t kPrintGradient = 0x4000;

// The style words the screens and the world's messages share.
constexpr uint32_t kPrintDialogFont = kPrintGrad6 | kPrintEdgeFull;        // 16h: buttons, lists, plain text
constexpr uint32_t kPrintDialogText = kPrintDialogFont | kPrintGradient;   // 4016h: text in the gradient
constexpr uint32_t kPrintDialogCentred = kPrintDialogText | kPrintCentre;  // 4116h: captions, menu buttons
constexpr uint32_t kPrintDialogRight = kPrintDialogText | kPrintRight;  // 4216h: the labels left of a field
constexpr uint32_t kPrintMessageLine =
    kPrintGrad6 | kPrintEdgeOutline | kPrintGradient;  // 4046h: messages, chat
