-- Template database of a year data set (placeholder until the full schema lands).
CREATE TABLE 基本信息 (
  单位名称 TEXT COLLATE GBK NOT NULL DEFAULT ''
);
