#include "platform/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/errors.h"

namespace zv {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; we jump
// back to the caller instead of letting the default handler exit the program.
struct TJpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

// Warnings (e.g. premature end of data) would yield a partly grey picture: treat as fatal.
void OnJpegWarning(j_common_ptr cinfo, int level) {
  if (level < 0) OnJpegError(cinfo);
}

constexpr uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Decodes into `out`; returns false with `err.Message` set on failure. Kept free of
// C++ objects with destructors between setjmp and longjmp.
bool DecodeInto(std::span<const uint8_t> data, TImageItem& out, std::vector<uint8_t>& row, TJpegError& err,
                std::string& fault) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = OnJpegError;
  err.Mgr.emit_message = OnJpegWarning;
  err.Message[0] = 0;
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    fault = std::string("damaged JPEG picture: ") + err.Message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width < 1 || cinfo.image_height < 1 || cinfo.image_width > static_cast<JDIMENSION>(kJpegMaxSide) ||
      cinfo.image_height > static_cast<JDIMENSION>(kJpegMaxSide)) {
    jpeg_destroy_decompress(&cinfo);
    fault = "the JPEG picture is larger than " + std::to_string(kJpegMaxSide) + " pixels a side";
    return false;
  }
  // Our pictures are baseline; a progressive stream with thousands of scans would make
  // a tiny damaged file very slow to decode.
  if (cinfo.progressive_mode) {
    jpeg_destroy_decompress(&cinfo);
    fault = "unsupported JPEG picture (progressive)";
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    fault = "unsupported JPEG colour layout";
    return false;
  }
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  out.Width = w;
  out.Height = h;
  out.Pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  row.assign(static_cast<size_t>(w) * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    uint16_t* dst = out.Pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const size_t i = 3 * static_cast<size_t>(x);
      dst[x] = DitherRgb565(row[i], row[i + 1], row[i + 2], x, y);
    }
  }
  jpeg_finish_decompress(&cinfo);
  // Anything after the end-of-image marker is not part of the picture.
  const bool trailing = cinfo.src->bytes_in_buffer != 0;
  jpeg_destroy_decompress(&cinfo);
  if (trailing) {
    fault = "there are stray bytes after the JPEG picture";
    return false;
  }
  return true;
}

}  // namespace

uint16_t DitherRgb565(uint8_t r, uint8_t g, uint8_t b, int x, int y) {
  const unsigned t = kBayer4[y & 3][x & 3];  // 0-15
  // Adding less than one step before truncating: exact colours stay put.
  const unsigned r5 = std::min(31u, (r + t / 2) >> 3);
  const unsigned g6 = std::min(63u, (g + t / 4) >> 2);
  const unsigned b5 = std::min(31u, (b + t / 2) >> 3);
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

TImageItem DecodeJpeg(std::span<const uint8_t> data, const std::string& name) {
  if (data.size() < 4) throw TDataError(name, "not a JPEG picture (too short)");
  if (data[0] != 0xFF || data[1] != 0xD8) throw TDataError(name, "not a JPEG picture (wrong signature)");
  TImageItem item;
  item.Name = name;
  std::vector<uint8_t> row;
  TJpegError err;
  std::string fault;
  if (!DecodeInto(data, item, row, err, fault)) throw TDataError(name, fault);
  return item;
}

std::vector<uint8_t> EncodeJpegRgb(const uint8_t* rgb, int width, int height, int quality) {
  if (width < 1 || height < 1 || width > kJpegMaxSide || height > kJpegMaxSide)
    throw TWriteError("JPEG picture size out of range");
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = OnJpegError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    throw TWriteError(std::string("cannot encode JPEG: ") + err.Message);
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  // Full-resolution chroma: small coloured digits and labels stay crisp.
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3)};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace zv
