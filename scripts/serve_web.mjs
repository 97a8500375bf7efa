// Serves the web build on this machine's network: node scripts/serve_web.mjs SITE [--port N]
// [--host ADDRESS] [--mount /PATH=DIR]... Prints "serving http://ADDRESS:PORT/" once it listens.
// Files only, from SITE and the mounted folders; nothing outside them is ever read.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import zlib from "node:zlib";

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png",
  ".script": "text/plain; charset=utf-8", ".txt": "text/plain; charset=utf-8",
};

export function serve({site, port = 0, host = "127.0.0.1", mounts = {}, quiet = false}) {
  const roots = [["/", path.resolve(site)], ...Object.entries(mounts).map(([p, d]) => [p.replace(/\/?$/, "/"), path.resolve(d)])];
  roots.sort((a, b) => b[0].length - a[0].length);
  const server = http.createServer((req, res) => {
    let urlPath;
    try { urlPath = decodeURIComponent(new URL(req.url, "http://x").pathname); } catch { urlPath = null; }
    if (!urlPath || urlPath.includes("\0") || (req.method !== "GET" && req.method !== "HEAD")) {
      res.writeHead(400).end();
      return;
    }
    const [prefix, dir] = roots.find(([p]) => urlPath.startsWith(p));
    let file = path.resolve(dir, "." + urlPath.slice(prefix.length - 1));
    if (file !== dir && !file.startsWith(dir + path.sep)) { res.writeHead(403).end(); return; }
    if (urlPath.endsWith("/")) file = path.join(file, "index.html");
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404, {"content-type": "text/plain"}).end("not found\n"); return; }
      const headers = {"content-type": kTypes[path.extname(file)] || "application/octet-stream", "cache-control": "no-cache"};
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "") && body.length > 1024) {
        body = zlib.gzipSync(body, {level: 6});
        headers["content-encoding"] = "gzip";
      }
      headers["content-length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => {
    const url = `http://${host.includes(":") ? "[" + host + "]" : host}:${server.address().port}/`;
    if (!quiet) {
      console.log("serving " + url);
      // Serving every interface: the addresses a phone on the same network opens.
      if (host === "0.0.0.0")
        for (const list of Object.values(os.networkInterfaces()))
          for (const a of list || [])
            if (a.family === "IPv4" && !a.internal) console.log(`  on this network: http://${a.address}:${server.address().port}/`);
    }
    resolve({server, url});
  }));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  let site = null, port = 8080, host = "127.0.0.1";
  const mounts = {};
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--port") port = Number(args[++i]);
    else if (args[i] === "--host") host = args[++i];
    else if (args[i] === "--mount") { const [p, d] = args[++i].split("="); mounts[p] = d; }
    else site = args[i];
  }
  if (!site || !fs.existsSync(path.join(site, "index.html"))) {
    console.error("serve_web: no web build at " + site + " (cmake --preset web && cmake --build --preset web)");
    process.exit(2);
  }
  serve({site, port, host, mounts});
}
