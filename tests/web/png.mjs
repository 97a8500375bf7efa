// PNG files for the golden images of the web tests: 8-bit RGB or RGBA, read and written with
// node's zlib; images shrunk by averaging boxes, and compared within a tolerance.
import zlib from "node:zlib";

const kSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const kCrcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// {width, height, pixels: RGBA bytes}
export function decodePng(file) {
  if (!file.subarray(0, 8).equals(kSignature)) throw new Error("not a PNG file");
  let pos = 8, width = 0, height = 0, colorType = 0, depth = 0;
  const data = [];
  while (pos < file.length) {
    const length = file.readUInt32BE(pos);
    const type = file.toString("latin1", pos + 4, pos + 8);
    const body = file.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); depth = body[8]; colorType = body[9];
      if (depth !== 8 || (colorType !== 2 && colorType !== 6) || body[12] !== 0) throw new Error("only 8-bit RGB(A) PNGs without interlace");
    } else if (type === "IDAT") data.push(body);
    else if (type === "IEND") break;
    pos += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = v & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    [prev, line] = [line, prev];
  }
  return {width, height, pixels: out};
}

export function encodePng({width, height, pixels}) {
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) pixels.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4); ihdr[8] = 8; ihdr[9] = 6;
  return Buffer.concat([kSignature, chunk("IHDR", ihdr), chunk("IDAT", zlib.deflateSync(raw, {level: 9})), chunk("IEND", Buffer.alloc(0))]);
}

// The image shrunk to width x height, each pixel the mean of the box it covers.
export function shrink(image, width, height) {
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const y0 = Math.floor(y * image.height / height), y1 = Math.max(y0 + 1, Math.floor((y + 1) * image.height / height));
    for (let x = 0; x < width; ++x) {
      const x0 = Math.floor(x * image.width / width), x1 = Math.max(x0 + 1, Math.floor((x + 1) * image.width / width));
      const sum = [0, 0, 0, 0];
      for (let yy = y0; yy < y1; ++yy)
        for (let xx = x0; xx < x1; ++xx)
          for (let k = 0; k < 4; ++k) sum[k] += image.pixels[(yy * image.width + xx) * 4 + k];
      const n = (y1 - y0) * (x1 - x0);
      for (let k = 0; k < 4; ++k) out[(y * width + x) * 4 + k] = Math.round(sum[k] / n);
    }
  }
  return {width, height, pixels: out};
}

// How far apart two images of one size are: the share of pixels whose largest channel difference
// passes `threshold`, and a picture of where (red) for a failed comparison.
export function compare(a, b, threshold = 24) {
  if (a.width !== b.width || a.height !== b.height) return {differing: 1, diff: null, why: `sizes ${a.width}x${a.height} and ${b.width}x${b.height}`};
  const diff = Buffer.alloc(a.pixels.length);
  let count = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    const d = Math.max(Math.abs(a.pixels[i] - b.pixels[i]), Math.abs(a.pixels[i + 1] - b.pixels[i + 1]), Math.abs(a.pixels[i + 2] - b.pixels[i + 2]));
    const off = d > threshold;
    if (off) ++count;
    const grey = (a.pixels[i] + a.pixels[i + 1] + a.pixels[i + 2]) / 12;
    diff[i] = off ? 255 : grey; diff[i + 1] = off ? 0 : grey; diff[i + 2] = off ? 0 : grey; diff[i + 3] = 255;
  }
  return {differing: count / (a.width * a.height), diff: {width: a.width, height: a.height, pixels: diff}};
}
